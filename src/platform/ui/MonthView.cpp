/*
 * Converts between dates and ISO weeks and drives a calendar control with them: mondayOfWeek
 * checks the week against weeksInYear before counting from 4 January, and setYearWeek picks that
 * Monday through setValue, which also turns the page to its month.
 */
#include "MonthView.h"

#include "Controls.h"

#include <QLocale>

namespace ui {

YearWeek isoWeek(const QDate& d)
{
    YearWeek yw;
    yw.week = d.weekNumber(&yw.year);
    return yw;
}

int weeksInYear(int year)
{
    // 28 December always lies in the last week of its year.
    return QDate(year, 12, 28).weekNumber();
}

QDate mondayOfWeek(int year, int week)
{
    if (week < 1 || week > weeksInYear(year))
        return {};
    // 4 January is always in week 1.
    const QDate jan4(year, 1, 4);
    // Steps back from 4 January to its Monday, then on by whole weeks: in 2026, 4 January is a
    // Sunday (dayOfWeek 7), so week 1 starts 29 December 2025.
    return jan4.addDays(1 - jan4.dayOfWeek()).addDays(7 * (week - 1));
}

MonthView::MonthView(QWidget* parent)
    : QCalendarWidget(controlParent(parent))
{
    setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    setFirstDayOfWeek(Qt::Monday);
    setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    setGridVisible(true);
    setSelectedDate(QDate::currentDate());
    connect(this, &QCalendarWidget::clicked, this, &MonthView::dateClick);
    connect(this, &QCalendarWidget::activated, this, &MonthView::dateClick);
}

void MonthView::setValue(const QDate& d)
{
    setSelectedDate(d);
    setCurrentPage(d.year(), d.month());
}

bool MonthView::setYearWeek(int year, int week)
{
    const QDate monday = mondayOfWeek(year, week);
    if (!monday.isValid())
        return false;
    setValue(monday);
    return true;
}

void MonthView::clickDate(const QDate& d)
{
    setValue(d);
    emit dateClick(selectedDate());
}

} // namespace ui

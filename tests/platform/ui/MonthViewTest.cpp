// The month calendar: ISO weeks and the year a week belongs to, positioning by week, the click.
#include "MonthView.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using ui::isoWeek;
using ui::YearWeek;

TEST(MonthView, WeeksAreIsoWeeksOfTheYearTheyBelongTo)
{
    struct Case {
        QDate date;
        YearWeek expected;
    };
    const Case cases[] = {
        {QDate(2027, 1, 1), {2026, 53}},   // a Friday: the last week of the year before
        {QDate(2026, 12, 31), {2026, 53}},
        {QDate(2027, 1, 4), {2027, 1}},    // the first Monday
        {QDate(2024, 12, 30), {2025, 1}},  // a Monday in the next year's first week
        {QDate(2026, 3, 9), {2026, 11}},
        {QDate(2026, 3, 15), {2026, 11}},  // Sunday ends the week
        {QDate(2026, 3, 16), {2026, 12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isoWeek(c.date), c.expected) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(ui::weeksInYear(2026), 53);
    EXPECT_EQ(ui::weeksInYear(2027), 52);
    EXPECT_EQ(ui::weeksInYear(2020), 53);
}

TEST(MonthView, SetsItsDateByYearAndWeekAndReportsClicks)
{
    ui::MonthView m(nullptr);
    EXPECT_EQ(m.value(), QDate::currentDate());
    EXPECT_EQ(m.firstDayOfWeek(), Qt::Monday);

    ASSERT_TRUE(m.setYearWeek(2026, 53));
    EXPECT_EQ(m.value(), QDate(2026, 12, 28));
    EXPECT_EQ(m.week(), 53);
    EXPECT_EQ(m.year(), 2026);
    ASSERT_TRUE(m.setYearWeek(2025, 1));
    EXPECT_EQ(m.value(), QDate(2024, 12, 30)) << "week 1 may begin in December";
    EXPECT_EQ(m.year(), 2025);
    EXPECT_FALSE(m.setYearWeek(2027, 53)) << "2027 has 52 weeks";
    EXPECT_EQ(m.value(), QDate(2024, 12, 30));

    QSignalSpy spy(&m, &ui::MonthView::dateClick);
    m.clickDate(QDate(2027, 1, 1));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toDate(), QDate(2027, 1, 1));
    EXPECT_EQ(m.week(), 53);
    EXPECT_EQ(m.year(), 2026);
    m.setValue(QDate(2020, 5, 5));
    EXPECT_EQ(spy.count(), 1) << "a date set by code is no click";
}

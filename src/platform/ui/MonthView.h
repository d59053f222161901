#pragma once
// A month calendar: one month on screen, the week numbers beside its rows, one picked date.
//
// Weeks are ISO 8601 weeks: Monday begins a week, and week 1 is the week that holds 4 January.
// A week therefore belongs to one year, which need not be the calendar year of every day in
// it (1 January 2027 lies in week 53 of 2026): week() and year() give that pair, and every
// caller that stores or looks up a week uses the same pair.

#include <QCalendarWidget>
#include <QDate>

namespace ui {

// The ISO week of a date and the year that week belongs to.
struct YearWeek {
    int year = 0;
    int week = 0;
    bool operator==(const YearWeek&) const = default;
};
YearWeek isoWeek(const QDate& d);
// 52 or 53: the number of ISO weeks of a year.
int weeksInYear(int year);
// The Monday of an ISO week; invalid for a week the year does not have.
QDate mondayOfWeek(int year, int week);

class MonthView : public QCalendarWidget {
    Q_OBJECT
public:
    explicit MonthView(QWidget* parent);

    QDate value() const { return selectedDate(); }
    void setValue(const QDate& d);
    int week() const { return isoWeek(value()).week; }
    int year() const { return isoWeek(value()).year; }
    // Picks the Monday of that ISO week of that year; false (nothing changes) when it has none.
    bool setYearWeek(int year, int week);

    // A click on a day, as the person's click does: picks the date and reports it.
    void clickDate(const QDate& d);

signals:
    // The person picked a date with the mouse or with Enter.
    void dateClick(const QDate& d);
};

} // namespace ui

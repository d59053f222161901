#pragma once
// The printed inventory list of one day: every line of the day's snapshot in order of
// description, the counted stock and the differences left blank where nothing differs, shown in
// its preview window, from which the user prints it.

#include "Report.h"

#include <QDate>
#include <QObject>

namespace engine {
class Database;
}

namespace queries {

class rptLeltar : public QObject {
    Q_OBJECT
public:
    explicit rptLeltar(QWidget* owner = nullptr);

    // The report's design: page header, one detail band per line, page footer.
    static ui::Report Terv();
    // The lines of a day as the report reads them. Throws engine::DbError.
    static std::vector<ui::ReportRow> leltar(engine::Database& db, const QDate& TS);

    // Runs the day's query, writes the day into the header and shows the preview modeless (the
    // same window again at a later print). Throws engine::DbError; then nothing is shown.
    void Mutat(engine::Database& db, const QDate& nap);

    ui::ReportWindow& Ablak() { return window_; }

private:
    ui::ReportWindow window_;
};

} // namespace queries

#pragma once
// The printed inventory list of one day: every line of the day's snapshot in order of
// description, the counted stock and the differences left blank where nothing differs, shown in
// its preview window, from which the user prints it.

#include "FormBase.h"
#include "Report.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Database;
}

namespace queries {

class frmProgress;

class rptLeltar : public QObject {
    Q_OBJECT
public:
    explicit rptLeltar(QWidget* owner = nullptr);
    ~rptLeltar() override;

    // The report's design: page header, one detail band per line, page footer.
    static ui::Report Terv();
    // The lines of a day as the report reads them: counted at once, read as the pages that show
    // them are laid out. Throws engine::DbError.
    static ui::ReportData leltar(engine::Database& db, const QDate& TS);

    // Runs the day's query, writes the day into the header and shows the preview modeless (the
    // same window again at a later print); beolvasva runs once the lines are read, before the
    // preview shows. Throws engine::DbError; then nothing is shown.
    void Mutat(engine::Database& db, const QDate& nap, const std::function<void()>& beolvasva = {});

    ui::ReportWindow& Ablak() { return window_; }
    // The progress window a print shows page by page and hides at its end; none before the
    // first print.
    frmProgress* Folyamat() const { return progress_.get(); }

private:
    void nyomtatas(int kesz, int osszes);

    ui::ReportWindow window_;
    QPointer<QWidget> owner_;
    std::unique_ptr<frmProgress> progress_;
};

} // namespace queries

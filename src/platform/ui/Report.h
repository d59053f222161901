#pragma once
// Reports: a paged printout declared as data and fed by rows, in place of a report designer.
//
// A report has a page (size, orientation, margins) and bands placed in twips: the page header
// and page footer on every page, optional group headers and footers around the detail band,
// which prints once per row. A new group starts where its key field changes from one row to the
// next (rows come sorted), or the caller hands over the groups already made (a parent row with
// its child rows). Items are labels, fields with a display format ("#,##0.00", "#,##0\ \%",
// "yyyy.mm.dd."), page numbers "page / pages", lines and boxes; everything prints as vector text.
// Numbers and dates take the Hungarian separators.
//
//   ui::Report r;
//   r.title = "Leltár nyomtatás";  r.previewCaption = "Leltár nyomtatási kép";
//   r.pageHeader.height = 1147;
//   r.pageHeader.label("Label1", "Leltári készlet", 3703, 0, 2595, 345, Qt::AlignHCenter, {.pointSize = 14.25, .bold = true});
//   r.detail.height = 567;
//   r.detail.field("Text4", "k", 7087, 57, 1814, 227, Qt::AlignRight, "#,##0.00");
//   r.pageFooter.pageNumbers("Label14", 2239, 57, 5526, 240, Qt::AlignHCenter);
//   ui::ReportWindow w(r);  w.setRows(rows);  w.show(ui::Modality::Modeless);

#include "Value.h"

#include <QHash>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QDialog>
#include <functional>
#include <QString>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QPrinter;
class QWidget;

namespace engine {
class Recordset;
}

namespace ui {

// One row of report data: field values by name, the letter case of names ignored.
class ReportRow {
public:
    ReportRow() = default;
    ReportRow(std::initializer_list<std::pair<QString, engine::Value>> fields);
    void set(const QString& field, const engine::Value& v);
    // The empty value for a field the row does not have.
    engine::Value value(const QString& field) const;
    // Every row of a recordset, from its first, with every field.
    static std::vector<ReportRow> fromRecordset(engine::Recordset& rs);

private:
    // The rows of one run share their field names: a row holds only its values.
    std::shared_ptr<QHash<QString, int>> names_;
    std::vector<engine::Value> values_;
};

// A group handed over already made: its own row (read by its header and footer) and its
// detail rows. A group without detail rows still prints its header and footer.
struct ReportGroupRows {
    ReportRow row;
    std::vector<ReportRow> details;
};

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct ReportItem {
    enum class Kind { Label, Field, PageNumbers, Line, Box };
    Kind kind = Kind::Label;
    QString name;          // a label's name lets the caller change its caption ("Label2")
    QString text;          // a label's caption; a field's field name
    int left = 0, top = 0, width = 0, height = 0;   // twips; a line runs to (left + width, top + height)
    Qt::Alignment alignment = Qt::AlignLeft;
    ReportFont font;
    QString format;        // a field's display format; none prints the value as the windows show it
    bool boxed = false;    // a frame around the label or field
};

struct ReportBand {
    int height = 0;        // twips
    std::vector<ReportItem> items;

    ReportBand& label(const QString& name, const QString& caption, int left, int top, int width, int height,
                      Qt::Alignment alignment = Qt::AlignLeft, const ReportFont& font = {}, bool boxed = false);
    ReportBand& field(const QString& name, const QString& field, int left, int top, int width, int height,
                      Qt::Alignment alignment = Qt::AlignLeft, const QString& format = {}, const ReportFont& font = {},
                      bool boxed = false);
    ReportBand& pageNumbers(const QString& name, int left, int top, int width, int height,
                            Qt::Alignment alignment = Qt::AlignHCenter, const ReportFont& font = {});
    ReportBand& line(int x1, int y1, int x2, int y2);
    ReportBand& box(int left, int top, int width, int height);
};

struct ReportGroup {
    QString keyField;          // rows handed over flat: a new group where this field's value changes
    ReportBand header;
    ReportBand footer;
    bool repeatHeader = false; // the header prints again at the top of each page the group runs onto
    bool newPage = false;      // every group but the first starts on a new page
};

struct Report {
    QString title;             // the print job's name (and so the PDF file's)
    QString previewCaption;    // the caption of the preview window
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int marginLeft = 720, marginTop = 720, marginRight = 720, marginBottom = 720;   // twips
    ReportBand pageHeader;
    std::vector<ReportGroup> groups;   // the outermost first
    ReportBand detail;
    ReportBand pageFooter;

    // Changes the caption of the label of that name in any band. False when there is none.
    bool setLabel(const QString& name, const QString& caption);
    QString labelText(const QString& name) const;
};

// A value as a field with that display format prints it: Null, the empty value and "" print
// nothing; numbers take the format's digits, grouping and decimals with the Hungarian separators
// ("#,##0.00": 1234.5 gives "1 234,50"; "#,##0\ \%": 27 gives "27 %"); dates the format's
// y, m, d, h, n, s parts ("yyyy.mm.dd."). Without a format, as the windows show the value.
QString formatReportValue(const engine::Value& v, const QString& format);

// The data of one run of a report.
class ReportData {
public:
    ReportData() = default;
    // Rows in order; the report's groups split them where their key fields change.
    ReportData(std::vector<ReportRow> rows) : rows_(std::move(rows)) {}
    // Groups already made, for a report with one group level.
    ReportData(std::vector<ReportGroupRows> groups) : groups_(std::move(groups)), grouped_(true) {}
    // Rows read by their place as the pages that show them are laid out: a long run shows its
    // first page without reading the rest. For a report without groups (one with groups reads
    // them all first).
    ReportData(int rowCount, std::function<ReportRow(int)> rowAt) : count_(rowCount), rowAt_(std::move(rowAt)) {}

    const std::vector<ReportRow>& rows() const { return rows_; }
    const std::vector<ReportGroupRows>& groups() const { return groups_; }
    bool grouped() const { return grouped_; }
    bool readByPlace() const { return bool(rowAt_); }
    int rowCount() const { return rowAt_ ? count_ : int(rows_.size()); }
    ReportRow rowAt(int i) const { return rowAt_ ? rowAt_(i) : rows_.at(size_t(i)); }

private:
    std::vector<ReportRow> rows_;
    std::vector<ReportGroupRows> groups_;
    bool grouped_ = false;
    int count_ = 0;
    std::function<ReportRow(int)> rowAt_;
};

// What a print tells as it goes: the pages printed so far (0 before the first) of all its pages.
using ReportProgress = std::function<void(int printed, int pages)>;

// Sets the printer's page to the report's and draws every page. False when nothing could be drawn.
bool renderReport(const Report& report, const ReportData& data, QPrinter& printer, const ReportProgress& progress = {});
// The number of pages the report takes on its page.
int reportPageCount(const Report& report, const ReportData& data);
// Prints the report on the printer Dialogs hands out (a PDF in the working folder where no
// printer is set up). False when the printer was not ready or the job failed.
bool printReport(const Report& report, const ReportData& data, const ReportProgress& progress = {});

enum class Modality { Modeless, Modal };

// The preview window of a report, captioned with the report's preview caption, whose print
// button prints the report through printReport. The run is laid out on its pages when shown;
// a page is drawn only when it is scrolled into sight, so a long report opens at once. The window object is kept for the next show:
// set new data (and labels), show again, and the preview draws the new run.
class ReportWindow : public QObject {
    Q_OBJECT
public:
    explicit ReportWindow(Report report, QWidget* owner = nullptr);
    ~ReportWindow() override;

    Report& report() { return report_; }
    // The next show lays the new run out; until then the preview shows no pages.
    void setData(ReportData data);
    const ReportData& data() const { return data_; }

    // Modeless returns at once; modal returns when the person has closed the window.
    void show(Modality modality);
    void close();
    bool isVisible() const;
    // What the window's print button does; the failure message has been shown when false. The
    // print lets events through now and then; the close box of the preview or of the window it
    // was shown over, used meanwhile, closes that window once the print has ended.
    bool print();
    // The message shown when printing fails.
    void setPrintFailureMessage(const QString& text, const QString& title = {});

    QDialog* dialog() const { return dialog_; }
    // The pages the preview has drawn since it was made (what scrolling has brought into sight).
    int pagesDrawn() const { return pagesDrawn_; }

signals:
    // The preview window was closed.
    void closed();
    // A print from the window goes on: the pages printed so far (0 before the first) of all.
    void printProgress(int printed, int pages);
    // The print has ended, done or failed (before the failure message shows).
    void printEnded();

private:
    void makeDialog();

    Report report_;
    ReportData data_;
    QPointer<QWidget> owner_;
    QPointer<QDialog> dialog_;
    QPointer<QWidget> pages_;
    QLabel* pageLabel_ = nullptr;
    std::function<void()> shownPage_;
    int pagesDrawn_ = 0;
    // Where the preview first stood, its client area's place from its owner's: centred again at
    // a later opening, with the window manager's frame known by then, it would stand elsewhere.
    bool placed_ = false;
    QPoint firstPlace_;
    QString failureText_;
    QString failureTitle_;
};

} // namespace ui

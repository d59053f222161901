#include "Report.h"
#include "StyleCache.h"

#include "Dialogs.h"
#include "FormBase.h"
#include "Format.h"
#include "KeyRouter.h"
#include "KeyRouterPlatform.h"
#include "Printing.h"
#include "Recordset.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWindow>
#include <QLabel>
#include <QPaintEvent>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ui {

// --- rows -----------------------------------------------------------------------------------

ReportRow::ReportRow(std::initializer_list<std::pair<QString, engine::Value>> fields)
{
    for (const auto& [name, v] : fields)
        set(name, v);
}

void ReportRow::set(const QString& field, const engine::Value& v)
{
    const QString key = field.toLower();
    const int at = names_ ? names_->value(key, -1) : -1;
    if (at >= 0) {
        values_[size_t(at)] = v;
        return;
    }
    // A field of its own: the names shared with other rows are copied first.
    if (!names_)
        names_ = std::make_shared<QHash<QString, int>>();
    else if (names_.use_count() > 1)
        names_ = std::make_shared<QHash<QString, int>>(*names_);
    names_->insert(key, int(values_.size()));
    values_.push_back(v);
}

engine::Value ReportRow::value(const QString& field) const
{
    const int at = names_ ? names_->value(field.toLower(), -1) : -1;
    return at >= 0 ? values_[size_t(at)] : engine::Value();
}

std::vector<ReportRow> ReportRow::fromRecordset(engine::Recordset& rs)
{
    std::vector<ReportRow> rows;
    const int count = rs.recordCount();
    if (count == 0)
        return rows;
    auto names = std::make_shared<QHash<QString, int>>();
    for (int f = 0; f < rs.fieldCount(); ++f)
        names->insert(rs.field(f).name.toLower(), f);
    rows.reserve(size_t(count));
    for (int r = 0; r < count; ++r) {
        ReportRow row;
        row.names_ = names;
        row.values_.reserve(size_t(rs.fieldCount()));
        for (int f = 0; f < rs.fieldCount(); ++f)
            row.values_.push_back(rs.valueAt(r, f));
        rows.push_back(std::move(row));
    }
    return rows;
}

// --- declaring bands ------------------------------------------------------------------------------

ReportBand& ReportBand::label(const QString& name, const QString& caption, int left, int top, int width, int height,
                              Qt::Alignment alignment, const ReportFont& font, bool boxed)
{
    items.push_back({ReportItem::Kind::Label, name, caption, left, top, width, height, alignment, font, {}, boxed});
    return *this;
}

ReportBand& ReportBand::field(const QString& name, const QString& field, int left, int top, int width, int height,
                              Qt::Alignment alignment, const QString& format, const ReportFont& font, bool boxed)
{
    items.push_back({ReportItem::Kind::Field, name, field, left, top, width, height, alignment, font, format, boxed});
    return *this;
}

ReportBand& ReportBand::pageNumbers(const QString& name, int left, int top, int width, int height,
                                    Qt::Alignment alignment, const ReportFont& font)
{
    items.push_back({ReportItem::Kind::PageNumbers, name, {}, left, top, width, height, alignment, font, {}, false});
    return *this;
}

ReportBand& ReportBand::line(int x1, int y1, int x2, int y2)
{
    items.push_back({ReportItem::Kind::Line, {}, {}, x1, y1, x2 - x1, y2 - y1, Qt::AlignLeft, {}, {}, false});
    return *this;
}

ReportBand& ReportBand::box(int left, int top, int width, int height)
{
    items.push_back({ReportItem::Kind::Box, {}, {}, left, top, width, height, Qt::AlignLeft, {}, {}, false});
    return *this;
}

namespace {
std::vector<ReportBand*> allBands(Report& r)
{
    std::vector<ReportBand*> bands{&r.pageHeader, &r.detail, &r.pageFooter};
    for (ReportGroup& g : r.groups) {
        bands.push_back(&g.header);
        bands.push_back(&g.footer);
    }
    return bands;
}
} // namespace

bool Report::setLabel(const QString& name, const QString& caption)
{
    for (ReportBand* band : allBands(*this))
        for (ReportItem& item : band->items)
            if (item.kind == ReportItem::Kind::Label && item.name.compare(name, Qt::CaseInsensitive) == 0) {
                item.text = caption;
                return true;
            }
    return false;
}

QString Report::labelText(const QString& name) const
{
    for (const ReportBand* band : allBands(const_cast<Report&>(*this)))
        for (const ReportItem& item : band->items)
            if (item.kind == ReportItem::Kind::Label && item.name.compare(name, Qt::CaseInsensitive) == 0)
                return item.text;
    return {};
}

// --- display formats ------------------------------------------------------------------------------

namespace {

struct NumberFormat {
    QString prefix, suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool percent = false;
};

// The first section of a number format: digit places (0 always shown, # only when needed), the
// decimal point, grouping commas, "%" (times a hundred), literals quoted or after a backslash.
NumberFormat parseNumberFormat(const QString& format)
{
    NumberFormat f;
    bool seenDigit = false, inDecimals = false;
    auto literal = [&](QChar c) { (seenDigit ? f.suffix : f.prefix).append(c); };
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('\\') && i + 1 < format.size()) {
            literal(format.at(++i));
        } else if (c == QLatin1Char('"')) {
            while (++i < format.size() && format.at(i) != QLatin1Char('"'))
                literal(format.at(i));
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenDigit = true;
            if (inDecimals) {
                ++f.maxDecimals;
                if (c == QLatin1Char('0'))
                    f.minDecimals = f.maxDecimals;
            } else if (c == QLatin1Char('0')) {
                ++f.minInteger;
            }
        } else if (c == QLatin1Char('.') && !inDecimals) {
            inDecimals = true;
            seenDigit = true;
        } else if (c == QLatin1Char(',') && seenDigit && !inDecimals) {
            f.grouping = true;
        } else if (c == QLatin1Char('%')) {
            f.percent = true;
            literal(c);
        } else {
            literal(c);
        }
    }
    return f;
}

QString formatNumber(double d, const QString& format)
{
    const NumberFormat f = parseNumberFormat(format);
    if (f.percent)
        d *= 100;
    // Half away from zero at the last decimal shown, as the original's formats round.
    const double scale = std::pow(10.0, f.maxDecimals);
    d = std::round(d * scale) / scale;
    QLocale locale;
    locale.setNumberOptions(f.grouping ? QLocale::NumberOptions() : QLocale::OmitGroupSeparator);
    QString digits = locale.toString(std::fabs(d), 'f', f.maxDecimals);
    if (f.maxDecimals > f.minDecimals) {
        int decimals = f.maxDecimals;
        while (decimals > f.minDecimals && digits.endsWith(QLatin1Char('0'))) {
            digits.chop(1);
            --decimals;
        }
        if (decimals == 0)
            digits.chop(1);   // the decimal sign
    }
    if (f.minInteger == 0 && (digits == QLatin1String("0") || digits.startsWith(QLatin1String("0") + locale.decimalPoint())))
        digits.remove(0, 1);
    const bool negative = d < 0;
    return (negative ? QStringLiteral("-") : QString()) + f.prefix + digits + f.suffix;
}

QString formatDate(const QDateTime& dt, const QString& format)
{
    QString out;
    bool afterHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
        if (c == QLatin1Char('\\') && i + 1 < format.size()) {
            out += format.at(i + 1);
            i += 2;
            continue;
        }
        if (c == QLatin1Char('y'))
            out += run >= 4 ? QString::number(dt.date().year()) : two(dt.date().year() % 100);
        else if (c == QLatin1Char('m'))
            out += afterHour ? two(dt.time().minute()) : run >= 2 ? two(dt.date().month()) : QString::number(dt.date().month());
        else if (c == QLatin1Char('d'))
            out += run >= 2 ? two(dt.date().day()) : QString::number(dt.date().day());
        else if (c == QLatin1Char('h'))
            out += run >= 2 ? two(dt.time().hour()) : QString::number(dt.time().hour());
        else if (c == QLatin1Char('n'))
            out += two(dt.time().minute());
        else if (c == QLatin1Char('s'))
            out += two(dt.time().second());
        else
            out += QString(run, format.at(i));
        if (c == QLatin1Char('h'))
            afterHour = true;
        else if (c != QLatin1Char(':') && c != QLatin1Char('m'))
            afterHour = false;
        i += run;
    }
    return out;
}

} // namespace

QString formatReportValue(const engine::Value& v, const QString& format)
{
    if (format.isEmpty() || v.isNullOrEmpty() || v.isText())
        return displayText(v);
    if (v.isDate())
        return formatDate(v.asDateTime(), format);
    if (v.isNumber())
        return formatNumber(v.asDouble(), format);
    return displayText(v);
}

// --- laying out pages ---------------------------------------------------------------------------------

namespace {

// One band placed on a page: which band, for which row, at which height of the page body.
struct Placed {
    const ReportBand* band;
    const ReportRow* row;
    int top;   // twips from the top of the printable area
};
using Page = std::vector<Placed>;

// A group of rows at one level: the row its header and footer read, and either the next level's
// groups or the detail rows.
struct Node {
    const ReportRow* row = nullptr;
    std::vector<Node> children;
    std::vector<const ReportRow*> details;
};

std::vector<Node> groupRows(const std::vector<const ReportRow*>& rows, const std::vector<ReportGroup>& groups, size_t level)
{
    std::vector<Node> nodes;
    const QString& key = groups[level].keyField;
    for (const ReportRow* row : rows) {
        if (nodes.empty() || nodes.back().row->value(key) != row->value(key))
            nodes.push_back(Node{row, {}, {}});
        nodes.back().details.push_back(row);
    }
    if (level + 1 < groups.size())
        for (Node& n : nodes) {
            n.children = groupRows(n.details, groups, level + 1);
            n.details.clear();
        }
    return nodes;
}

class Paginator {
public:
    Paginator(const Report& r, int pageHeight) : r_(r), pageHeight_(pageHeight) { newPage(); }

    std::vector<Page> run(const ReportData& data)
    {
        if (data.grouped() && !r_.groups.empty()) {
            std::vector<Node> nodes;
            for (const ReportGroupRows& g : data.groups()) {
                Node n{&g.row, {}, {}};
                for (const ReportRow& d : g.details)
                    n.details.push_back(&d);
                nodes.push_back(std::move(n));
            }
            placeGroups(nodes, 0);
        } else {
            std::vector<const ReportRow*> rows;
            for (const ReportRow& row : data.rows())
                rows.push_back(&row);
            if (r_.groups.empty()) {
                for (const ReportRow* row : rows)
                    place(r_.detail, row, 0);
            } else {
                placeGroups(groupRows(rows, r_.groups, 0), 0);
            }
        }
        return pages_;
    }

private:
    int bodyBottom() const { return pageHeight_ - r_.pageFooter.height; }
    bool pageHasBody() const { return y_ > r_.pageHeader.height; }

    void newPage()
    {
        pages_.emplace_back();
        y_ = r_.pageHeader.height;
        // The headers of the groups still running, where the layout repeats them.
        for (size_t level = 0; level < open_.size(); ++level)
            if (r_.groups[level].repeatHeader && r_.groups[level].header.height > 0)
                put(r_.groups[level].header, open_[level]);
    }

    void put(const ReportBand& band, const ReportRow* row)
    {
        pages_.back().push_back({&band, row, y_});
        y_ += band.height;
    }

    // keepWith: the height that must fit after the band too (a group header keeps its first line).
    void place(const ReportBand& band, const ReportRow* row, int keepWith)
    {
        if (band.height <= 0 && band.items.empty())
            return;
        if (y_ + band.height + keepWith > bodyBottom() && pageHasBody() && !onlyRepeatedHeaders())
            newPage();
        put(band, row);
    }

    bool onlyRepeatedHeaders() const
    {
        int y = r_.pageHeader.height;
        for (size_t level = 0; level < open_.size(); ++level)
            if (r_.groups[level].repeatHeader)
                y += r_.groups[level].header.height;
        return y_ == y && !pages_.back().empty() && y > r_.pageHeader.height;
    }

    void placeGroups(const std::vector<Node>& nodes, size_t level)
    {
        const ReportGroup& g = r_.groups[level];
        bool first = true;
        for (const Node& n : nodes) {
            if (g.newPage && !first && pageHasBody())
                newPage();
            first = false;
            const int firstLine = level + 1 < r_.groups.size() ? r_.groups[level + 1].header.height : r_.detail.height;
            place(g.header, n.row, n.details.empty() && n.children.empty() ? 0 : firstLine);
            open_.push_back(n.row);
            if (level + 1 < r_.groups.size())
                placeGroups(n.children, level + 1);
            else
                for (const ReportRow* d : n.details)
                    place(r_.detail, d, 0);
            open_.pop_back();
            place(g.footer, n.row, 0);
        }
    }

    const Report& r_;
    int pageHeight_;
    int y_ = 0;
    std::vector<Page> pages_;
    std::vector<const ReportRow*> open_;
};

QPageLayout pageLayoutOf(const Report& r)
{
    // Twips are twentieths of a point.
    return QPageLayout(QPageSize(r.pageSize), r.orientation,
                       QMarginsF(r.marginLeft / 20.0, r.marginTop / 20.0, r.marginRight / 20.0, r.marginBottom / 20.0),
                       QPageLayout::Point);
}

std::vector<Page> paginate(const Report& r, const ReportData& data)
{
    const QRectF area = pageLayoutOf(r).paintRect(QPageLayout::Point);
    return Paginator(r, int(area.height() * 20)).run(data);
}

class PagePainter {
public:
    PagePainter(QPainter& p, double dpi) : p_(p), dpi_(dpi) {}

    void band(const Placed& placed, int page, int pages)
    {
        for (const ReportItem& item : placed.band->items)
            draw(item, placed.top, placed.row, page, pages);
    }

private:
    double px(int twips) const { return twips * dpi_ / 1440.0; }
    QRectF rect(const ReportItem& item, int top) const
    {
        return QRectF(px(item.left), px(top + item.top), px(item.width), px(item.height));
    }

    void draw(const ReportItem& item, int top, const ReportRow* row, int page, int pages)
    {
        QPen pen(Qt::black);
        pen.setWidthF(dpi_ / 96.0);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        switch (item.kind) {
        case ReportItem::Kind::Line:
            p_.drawLine(QPointF(px(item.left), px(top + item.top)),
                        QPointF(px(item.left + item.width), px(top + item.top + item.height)));
            return;
        case ReportItem::Kind::Box:
            p_.drawRect(rect(item, top));
            return;
        case ReportItem::Kind::Label:
            text(item, top, item.text);
            return;
        case ReportItem::Kind::Field:
            text(item, top, row ? formatReportValue(row->value(item.text), item.format) : QString());
            return;
        case ReportItem::Kind::PageNumbers:
            text(item, top, QStringLiteral("%1 / %2").arg(page).arg(pages));
            return;
        }
    }

    void text(const ReportItem& item, int top, const QString& s)
    {
        const QRectF r = rect(item, top);
        if (item.boxed)
            p_.drawRect(r);
        if (s.isEmpty())
            return;
        QFont f(item.font.family);
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(item.font.pointSize);
        f.setBold(item.font.bold);
        f.setItalic(item.font.italic);
        f.setUnderline(item.font.underline);
        p_.setFont(f);
        // A small inset keeps boxed text off its frame; text is never clipped.
        const QRectF inner = item.boxed ? r.adjusted(px(30), 0, -px(30), 0) : r;
        p_.drawText(inner, int(item.alignment | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip), s);
    }

    QPainter& p_;
    double dpi_;
};

// The height of the printable area, in twips.
int areaHeight(const Report& r)
{
    return int(pageLayoutOf(r).paintRect(QPageLayout::Point).height() * 20);
}

// The pages of a run. Rows handed over whole are placed on their pages at once, in one pass;
// rows read by their place fill pages of a fixed number of lines, read when the page is drawn.
class Layout {
public:
    Layout(const Report& r, const ReportData& d) : r_(r), d_(d)
    {
        if (d.readByPlace() && r.groups.empty() && r.detail.height > 0) {
            perPage_ = std::max(1, (areaHeight(r) - r.pageFooter.height - r.pageHeader.height) / r.detail.height);
            count_ = std::max(1, (d.rowCount() + perPage_ - 1) / perPage_);
            return;
        }
        if (d.readByPlace()) {
            std::vector<ReportRow> rows;
            for (int i = 0; i < d.rowCount(); ++i)
                rows.push_back(d.rowAt(i));
            whole_ = std::make_unique<ReportData>(std::move(rows));
        }
        pages_ = paginate(r, whole_ ? *whole_ : d);
        count_ = int(pages_.size());
    }
    int pageCount() const { return count_; }
    // The bands of page i; the rows read for it are kept in rows while the page is drawn.
    Page page(int i, std::vector<ReportRow>& rows) const
    {
        if (!perPage_)
            return pages_[size_t(i)];
        rows.clear();
        const int from = i * perPage_, to = std::min(d_.rowCount(), from + perPage_);
        for (int row = from; row < to; ++row)
            rows.push_back(d_.rowAt(row));
        Page placed;
        int y = r_.pageHeader.height;
        for (const ReportRow& row : rows) {
            placed.push_back({&r_.detail, &row, y});
            y += r_.detail.height;
        }
        return placed;
    }
    // One page: the page header, the bands placed on it, the page footer at the foot of the area.
    void draw(PagePainter& painter, int i) const
    {
        std::vector<ReportRow> rows;
        const Page bands = page(i, rows);
        const ReportRow* first = bands.empty() ? nullptr : bands.front().row;
        const int number = i + 1;
        painter.band({&r_.pageHeader, first, 0}, number, count_);
        for (const Placed& placed : bands)
            painter.band(placed, number, count_);
        painter.band({&r_.pageFooter, first, areaHeight(r_) - r_.pageFooter.height}, number, count_);
    }

private:
    const Report& r_;
    const ReportData& d_;
    std::unique_ptr<ReportData> whole_;
    std::vector<Page> pages_;
    int perPage_ = 0;
    int count_ = 0;
};

// The preview's pages, one under the other, each drawn only when it comes into sight: a report
// of thousands of pages opens at once, and a page is laid out on paper only when looked at.
class PreviewPages : public QWidget {
public:
    PreviewPages(const Report& report, int* drawn) : report_(report), drawn_(drawn)
    {
        const QPageLayout layout = pageLayoutOf(report);
        const QSizeF paper = layout.fullRect(QPageLayout::Point).size();
        const double zoom = kPageWidth / paper.width();
        pageSize_ = (paper * zoom).toSize();
        area_ = QRectF(layout.paintRect(QPageLayout::Point).topLeft() * zoom, layout.paintRect(QPageLayout::Point).size() * zoom);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Dark);
    }
    void setLayout(std::unique_ptr<Layout> layout)
    {
        layout_ = std::move(layout);
        setFixedSize(pageSize_.width() + 2 * kGap, pageCount() * (pageSize_.height() + kGap) + kGap);
        update();
    }
    int pageCount() const { return layout_ ? layout_->pageCount() : 0; }
    int pageAt(int y) const { return std::clamp(y / (pageSize_.height() + kGap), 0, std::max(0, pageCount() - 1)); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (pageCount() == 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int stride = pageSize_.height() + kGap;
        const int from = pageAt(e->rect().top()), to = pageAt(e->rect().bottom());
        for (int i = from; i <= to; ++i) {
            const QRect page(QPoint(kGap, kGap + i * stride), pageSize_);
            if (!page.intersects(e->rect()))
                continue;
            p.fillRect(page, Qt::white);
            p.save();
            // Points of the paper on the screen's pixels: the text keeps its size against the lines.
            const double dpi = logicalDpiY();
            const double scale = pageSize_.width() / (pageLayoutOf(report_).fullRect(QPageLayout::Point).width() / 72.0 * dpi);
            p.translate(QPointF(page.topLeft()) + area_.topLeft());
            p.scale(scale, scale);
            PagePainter painter(p, dpi);
            layout_->draw(painter, i);
            p.restore();
            if (drawn_)
                ++*drawn_;
        }
    }

private:
    static constexpr int kPageWidth = 794;   // an A4 page at 96 dots an inch
    static constexpr int kGap = 12;
    const Report& report_;
    int* drawn_;
    QSize pageSize_;
    QRectF area_;
    std::unique_ptr<Layout> layout_;
};

// The preview window. Closed while it has the keyboard, it hands the keyboard to the window it
// was shown over before it goes, as of the key or click that closes it, so that that window's
// command keys work at once (a window manager may leave it nowhere); a click into another
// program meanwhile keeps it there.
class PreviewDialog : public QDialog {
public:
    using QDialog::QDialog;
    void done(int result) override
    {
        QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
        if (over && over->isVisible() && isVisible() && windowModality() == Qt::NonModal)
            keyplatform::passKeyboardOn(this, over);
        QDialog::done(result);
    }
};

} // namespace

int reportPageCount(const Report& report, const ReportData& data)
{
    return Layout(report, data).pageCount();
}

bool renderReport(const Report& report, const ReportData& data, QPrinter& printer, const ReportProgress& progress)
{
    printer.setFullPage(false);
    printer.setPageLayout(pageLayoutOf(report));
    // Page by page: rows read by their place are read as their page is printed.
    const Layout layout(report, data);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    PagePainter pagePainter(painter, printer.resolution());
    const int pages = layout.pageCount();
    if (progress)
        progress(0, pages);
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        layout.draw(pagePainter, i);
        if (progress)
            progress(i + 1, pages);
        // A long report prints for a minute and more: the program answers the desktop meanwhile.
        FormBase::Busy::letEventsThrough();
    }
    return painter.end();
}

bool printReport(const Report& report, const ReportData& data, const ReportProgress& progress)
{
    return printPages(report.title, report.orientation,
                      [&](QPrinter& printer) { return renderReport(report, data, printer, progress); });
}

// --- the preview window ---------------------------------------------------------------------------------

ReportWindow::ReportWindow(Report report, QWidget* owner)
    : report_(std::move(report)), owner_(owner),
      failureText_(QStringLiteral("A nyomtatás nem sikerült!"))
{
}

ReportWindow::~ReportWindow()
{
    delete dialog_.data();
}

void ReportWindow::setData(ReportData data)
{
    // The pages laid out point into the run they were made of.
    if (pages_)
        static_cast<PreviewPages*>(pages_.data())->setLayout(nullptr);
    data_ = std::move(data);
}

void ReportWindow::setPrintFailureMessage(const QString& text, const QString& title)
{
    failureText_ = text;
    failureTitle_ = title;
}

void ReportWindow::makeDialog()
{
    StyleCache::install();   // as every window of the program, also when the preview is the first
    dialog_ = new PreviewDialog(owner_);
    auto* box = new QVBoxLayout(dialog_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* tools = new QToolBar(dialog_);
    // The print button sends the report to the printer Dialogs hands out, as every other print
    // of the program does; the report's page is part of its design, so there is no page setup.
    QAction* printAction = tools->addAction(QCoreApplication::translate("QPrintPreviewDialog", "Print"));
    connect(printAction, &QAction::triggered, this, [this] { print(); });
    tools->addSeparator();
    pageLabel_ = new QLabel(tools);
    tools->addWidget(pageLabel_);
    box->addWidget(tools);
    auto* scroll = new QScrollArea(dialog_);
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setBackgroundRole(QPalette::Dark);
    pages_ = new PreviewPages(report_, &pagesDrawn_);
    scroll->setWidget(pages_);
    box->addWidget(scroll);
    const auto showPage = [this, scroll] {
        const auto* view = static_cast<PreviewPages*>(pages_.data());
        pageLabel_->setText(QStringLiteral("%1 / %2").arg(view->pageAt(scroll->verticalScrollBar()->value()) + 1).arg(view->pageCount()));
    };
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, showPage);
    shownPage_ = showPage;
    // A page readable at once on a common screen, and never taller or wider than the screen
    // (the frame's title bar included), so that its buttons and page count stay in sight. The
    // user may make it larger to read a page whole.
    QSize size(900, 860);
    if (const QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    dialog_->resize(size);
    connect(dialog_, &QDialog::finished, this, &ReportWindow::closed);
    connect(dialog_, &QDialog::finished, this, [this] {
        if (!placed_ && owner_) {
            placed_ = true;
            firstPlace_ = dialog_->geometry().topLeft() - owner_->window()->geometry().topLeft();
        }
    });
}

void ReportWindow::show(Modality modality)
{
    if (!dialog_)
        makeDialog();
    dialog_->setWindowTitle(report_.previewCaption);
    // The run is laid out on its pages here, in one pass over its rows; the pages are drawn
    // when they come into sight.
    static_cast<PreviewPages*>(pages_.data())->setLayout(std::make_unique<Layout>(report_, data_));
    if (auto* scroll = qobject_cast<QScrollArea*>(pages_->parentWidget() ? pages_->parentWidget()->parentWidget() : nullptr))
        scroll->verticalScrollBar()->setValue(0);
    shownPage_();
    if (placed_ && owner_)
        dialog_->setGeometry(QRect(owner_->window()->geometry().topLeft() + firstPlace_, dialog_->size()));
    if (modality == Modality::Modal) {
        KeyRouter::exec(*dialog_);
        return;
    }
    dialog_->setWindowModality(Qt::NonModal);
    keyplatform::showAsOfLastInput(dialog_);
    dialog_->raise();
    keyplatform::askForKeyboard(dialog_);
    KeyRouter::keyboardTo(dialog_);
}

void ReportWindow::close()
{
    // As the close box does: while a print goes on, the preview closes once it has ended.
    if (dialog_ && dialog_->isVisible())
        dialog_->close();
}

bool ReportWindow::isVisible() const
{
    return dialog_ && dialog_->isVisible();
}

bool ReportWindow::print()
{
    bool printed = false;
    {
        // The print lets events through: the preview and the window it was shown over, closed
        // meanwhile, close once the print has ended, the preview first.
        const FormBase::Busy over(owner_ ? owner_->window() : nullptr);
        const FormBase::Busy preview(dialog_);
        printed = printReport(report_, data_, [this](int done, int pages) { emit printProgress(done, pages); });
        emit printEnded();
    }
    if (printed)
        return true;
    dialogs().message(failureText_, failureTitle_, Icon::Critical);
    return false;
}

} // namespace ui

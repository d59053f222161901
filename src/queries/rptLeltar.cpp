#include "rptLeltar.h"

#include "Database.h"
#include "LeltarKeszlet.h"
#include "Recordset.h"
#include "frmProgress.h"


namespace queries {

namespace {
const ui::ReportFont Felirat{.bold = true};
const QString Ketjegyu = QStringLiteral("#,##0.00");
} // namespace

ui::Report rptLeltar::Terv()
{
    ui::Report r;
    r.title = QString::fromUtf8("Leltár nyomtatás");
    r.previewCaption = QString::fromUtf8("Leltár nyomtatási kép");
    // The list is 10005 twips wide, centred on the A4 sheet.
    r.marginLeft = r.marginRight = 900;

    ui::ReportBand& fej = r.pageHeader;   // Section2
    fej.height = 1147;
    fej.label("Label1", QString::fromUtf8("Leltári készlet"), 3703, 0, 2595, 345, Qt::AlignHCenter, {.pointSize = 14.25, .bold = true})
        .label("Label2", {}, 7030, 454, 2955, 225, Qt::AlignRight)
        .label("Label3", {}, 57, 0, 3345, 225)
        // No code ever fills these two lines: they print empty rather than their design names.
        .label("Label4", {}, 57, 227, 3345, 225)
        .label("Label5", {}, 57, 454, 3345, 225)
        .label("Label6", QString::fromUtf8("Árumegnevezés"), 57, 680, 4535, 225, Qt::AlignHCenter, Felirat)
        .label("Label10", QString::fromUtf8("ÁFA"), 4649, 680, 510, 225, Qt::AlignHCenter, Felirat)
        .label("Label8", QString::fromUtf8("Egységár"), 5272, 680, 1812, 225, Qt::AlignHCenter, Felirat)
        .label("Label9", QString::fromUtf8("Készlet"), 7143, 680, 1814, 225, Qt::AlignHCenter, Felirat)
        .label("Label7", QString::fromUtf8("m.egys."), 9014, 680, 962, 225, Qt::AlignHCenter, Felirat)
        .label("Label12", QString::fromUtf8("Eltérés"), 57, 907, 1644, 225, Qt::AlignHCenter, Felirat)
        .label("Label15", QString::fromUtf8("Eltérés ÁFAtart."), 1757, 907, 1758, 240, Qt::AlignHCenter, Felirat)
        .label("Label13", QString::fromUtf8("Eltérés értéke"), 3572, 907, 3458, 225, Qt::AlignHCenter, Felirat)
        .label("Label11", QString::fromUtf8("Valós készlet"), 7143, 907, 2835, 225, Qt::AlignHCenter, Felirat);
    // The two rows of column headings, ruled as a box.
    fej.line(0, 680, 9978, 680).line(0, 907, 10000, 907).line(0, 1134, 10000, 1134);
    for (int x : {0, 7087, 9978})
        fej.line(x, 680, x, 1134);
    for (int x : {4592, 5216, 8957})
        fej.line(x, 680, x, 907);
    for (int x : {1757, 3515})
        fej.line(x, 907, x, 1134);

    ui::ReportBand& sor = r.detail;   // Section1
    sor.height = 567;
    sor.field("Text1", "Nev", 57, 57, 4478, 227)
        .field("Text2", "afa", 4592, 57, 567, 227, Qt::AlignRight, QStringLiteral("#,##0\\ \\%"))
        .field("Text3", "ear", 5216, 57, 1814, 227, Qt::AlignRight, Ketjegyu)
        .field("Text4", "k", 7087, 57, 1814, 227, Qt::AlignRight, Ketjegyu)
        .field("Text5", "me", 8957, 57, 1020, 227)
        .field("Text6", "ELTR", 57, 340, 1644, 227, Qt::AlignRight, Ketjegyu)
        .field("Text7", "ELTA", 1757, 340, 1755, 225, Qt::AlignRight, Ketjegyu)
        .field("Text8", "ELTE", 3572, 340, 3510, 225, Qt::AlignRight, Ketjegyu)
        .field("Text9", "VKK", 7143, 340, 2835, 227, Qt::AlignRight, Ketjegyu)
        .line(0, 567, 10005, 567);
    for (int x : {1725, 3545, 7145})
        sor.line(x, 454, x, 567);

    ui::ReportBand& lab = r.pageFooter;   // Section3
    lab.height = 326;
    lab.pageNumbers("Label14", 2239, 57, 5526, 240)
        .label("Label16", QString::fromUtf8("Tessarin ÁFA raktár"), 0, 57, 1928, 170, Qt::AlignLeft, {.pointSize = 6});
    return r;
}

namespace {
const QString Sorok = QStringLiteral("SELECT NEV,ME,K,AFA,EAR,\r\n"
                                     "IIF(VK=K,\"\",VK) as VKK,\r\n"
                                     "IIF(ELT=0,\"\",ELT) as ELTR,\r\n"
                                     "IIF(ELE=0,\"\",ELE) as ELTE,\r\n"
                                     "IIF(ELA=0,\"\",ELA) as ELTA\r\n"
                                     " FROM LELTAR WHERE TS= ? ORDER BY NEV");
} // namespace

ui::ReportData rptLeltar::leltar(engine::Database& db, const QDate& TS)
{
    // The day's lines come through the index on day and description, a page's worth at a time:
    // the count gives the page count, the first page needs only its own lines.
    const int sorok = int(LeltarSorokSzama(db, TS));
    std::shared_ptr<engine::Recordset> rs = db.openRecordset(Sorok, {engine::Value(TS)}, engine::OpenMode::Streamed);
    return ui::ReportData(sorok, [rs](int i) {
        ui::ReportRow sor;
        // A line removed since the count prints empty.
        if (rs->rowsAtLeast(i + 1) <= i)
            return sor;
        for (int f = 0; f < rs->fieldCount(); ++f)
            sor.set(rs->field(f).name, rs->valueAt(i, f));
        return sor;
    });
}

rptLeltar::rptLeltar(QWidget* owner)
    : window_(Terv(), owner), owner_(owner)
{
    connect(&window_, &ui::ReportWindow::printProgress, this, &rptLeltar::nyomtatas);
    connect(&window_, &ui::ReportWindow::printEnded, this, [this] {
        if (progress_)
            progress_->hideForm();
    });
}

rptLeltar::~rptLeltar() = default;

// A long list prints for a while: the progress window, captioned with the print job's name, shows
// the pages printed so far.
void rptLeltar::nyomtatas(int kesz, int osszes)
{
    if (!progress_)
        progress_ = std::make_unique<frmProgress>();
    progress_->Nyomtatas(window_.report().title, kesz, osszes, qobject_cast<ui::FormBase*>(owner_.data()));
}

void rptLeltar::Mutat(engine::Database& db, const QDate& nap, const std::function<void()>& beolvasva)
{
    window_.setData(leltar(db, nap));
    if (beolvasva)
        beolvasva();
    window_.report().setLabel(QStringLiteral("Label2"), nap.toString(QStringLiteral("yyyy.MM.dd.")));
    window_.report().setLabel(QStringLiteral("Label3"), QStringLiteral("VixRaktW"));
    window_.show(ui::Modality::Modeless);
}

} // namespace queries

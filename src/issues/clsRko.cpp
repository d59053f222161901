/*
 * Builds the storage document of one invoice and shows it in a report window. adatok reads the
 * operator record from betarol and the invoice's BEVET or KIVET rows from vixrakt. It turns them
 * into one shared set of header values plus goods rows grouped by ITJ, copied into three copies.
 * Show runs that read under dbStep and reuses one ReportWindow across calls. When the window
 * closes, TRptrko_OnUnload drops it and emits Bezarult. rptRko lays out the page group keyed by T1
 * (header, goods detail and footer), and its field names match the keys adatok sets.
 */
#include "clsRko.h"

#include "DbStep.h"
#include "Dialogs.h"
#include "Module1.h"
#include "Recordset.h"
#include "Schema.h"

using engine::DbError;
using engine::Value;

namespace {

// Every value placed on the document goes through this one conversion to text.
QString szoveg(const Value& v)
{
    return Funcs::NullSzovegText(v);
}

// The named fields are joined in the given order with single spaces; an empty field still leaves
// its separator, so "1111", "" and "Fő u. 1" give "1111  Fő u. 1".
QString egyutt(const engine::Recordset& rs, std::initializer_list<const char*> mezok)
{
    QStringList reszek;
    for (const char* m : mezok)
        reszek << szoveg(rs.value(QString::fromUtf8(m)));
    return reszek.join(QLatin1Char(' '));
}

} // namespace

clsRko::clsRko()
{
    // The operator record is read through the master files the program works on.
    Module1::TablakCsatolasa();
}

// The report window may still be open when the driver goes; closing it here keeps it from
// outliving its owner.
clsRko::~clsRko()
{
    if (TRptrko)
        TRptrko->close();
}

ui::ReportData clsRko::adatok() const
{
    auto vixrakt = engine::Database::open(data::VixraktKmx);
    auto betarol = engine::Database::open(data::BetarolMdb);
    // Only 0 selects the receipt table BEVET; Irany 1, 2 or -1 all read KIVET.
    const bool be = irany_ == 0;
    const QString tabla = be ? QStringLiteral("BEVET") : QStringLiteral("KIVET");
    // The OID value is the invoice number, bound as the SZAMLASZAM parameter of every query below.
    const Value szla(oid_);

    // The operator's permit data, from the first row of the operator record.
    ui::ReportRow minta;
    // Only the first operator row is used; with an empty Bettorzs the vhiv, rkcim, uzcim and rkeng
    // fields stay unset and print blank.
    auto uzem = betarol->openRecordset(QStringLiteral("select * from Bettorzs"), {}, engine::OpenMode::Snapshot);
    if (uzem->recordCount() > 0) {
        uzem->moveFirst();
        const QString rkcim = egyutt(*uzem, {"UzIrszam", "UzSzekhely", "UzCim"});
        minta.set("vhiv", szoveg(uzem->value(QStringLiteral("EngVamhivatal"))));
        minta.set("rkcim", rkcim);
        // uzcim repeats the address after the name, e.g. "Raktár Kft., 1111 Város Fő u. 1".
        minta.set("uzcim", szoveg(uzem->value(QStringLiteral("UzNev"))) + QStringLiteral(", ") + rkcim);
        minta.set("rkeng", szoveg(uzem->value(QStringLiteral("RaktEngSzam"))));
    }

    // The party, the date and the invoice number from the invoice's first line.
    auto sorok = vixrakt->openRecordset(QStringLiteral("select * from %1 where SZAMLASZAM = ?").arg(tabla), {szla},
                                        engine::OpenMode::Snapshot);
    // Exactly one of the two boxes gets its X, according to the direction.
    minta.set("BE", be ? QStringLiteral("X") : QString());
    minta.set("KI", be ? QString() : QStringLiteral("X"));
    // With no invoice lines the party fields, szla, dat and oid stay unset and the goods list
    // comes out empty, yet the three copies are still built.
    if (sorok->recordCount() > 0) {
        sorok->moveFirst();
        const engine::Recordset& s = *sorok;
        // A receipt fills the storing-party column (prefix b) from the seller fields, and an issue
        // fills the withdrawing-party column (prefix v) from the buyer fields. The other column
        // stays blank.
        const QString nev = szoveg(s.value(be ? QStringLiteral("ELADONEV") : QStringLiteral("VEVONEV")));
        const QString cim = be ? egyutt(s, {"ELADOIRSZ", "ELADOSZEKH", "ELADOCIM"}) : egyutt(s, {"VEVOIRSZ", "VEVOSZEKH", "VEVOCIM"});
        const QString ado = szoveg(s.value(be ? QStringLiteral("ELADOADOSZ") : QStringLiteral("VEVOADOSZ")));
        const QString vpid = szoveg(s.value(be ? QStringLiteral("ELADOVPID") : QStringLiteral("VEVOVPID")));
        const QString p = be ? QStringLiteral("b") : QStringLiteral("v");
        minta.set(p + "nev", nev);
        minta.set(p + "cim", cim);
        minta.set(p + "ado", ado);
        minta.set(p + "vpid", vpid);
        minta.set("szla", szoveg(s.value(QStringLiteral("SZAMLASZAM"))));
        // The date stays a value here; the footer field formats it as yyyy.mm.dd.
        minta.set("dat", s.value(be ? QStringLiteral("BEDATUM") : QStringLiteral("KIDATUM")));
        // Reads the identifier kept for this invoice number and the party name just read, with the
        // same lowest-ID-first query clsID uses. It only reads and never creates the pair.
        minta.set("oid", vixrakt->scalar(QStringLiteral("SELECT ID FROM szlaid WHERE szla = ? AND ec = ? ORDER BY ID"),
                                         {szla, Value(nev)}));
    }

    // The goods summed by tariff number; the value is gross price × quantity.
    std::vector<ui::ReportRow> aruk;
    // Unit and currency come from one row of each ITJ group through First, so a group mixing units
    // or currencies shows only one of them.
    auto csoportok = vixrakt->openRecordset(
        QStringLiteral("SELECT ITJ, Sum(MENNYISEG) AS m, Sum(BRUTTO * MENNYISEG) AS ert, First(MENNY_EGYS) AS me, "
                       "First(PENZNEM) AS pn FROM %1 WHERE SZAMLASZAM = ? GROUP BY ITJ ORDER BY ITJ")
            .arg(tabla),
        {szla}, engine::OpenMode::Snapshot);
    for (int i = 0; i < csoportok->recordCount(); ++i) {
        // The field index is looked up by name on each call, so the order of the SELECT list does
        // not matter.
        const auto ertek = [&](const char* mezo) { return csoportok->valueAt(i, csoportok->fieldIndex(QString::fromUtf8(mezo))); };
        // Quantity is followed by its unit and value by its currency, each after one space; cs
        // stays empty, leaving the packages column to be filled by hand.
        aruk.push_back(ui::ReportRow{
            {"ITJ", szoveg(ertek("ITJ"))},
            {"m", ui::formatReportValue(Value(ertek("m").asDouble()), QStringLiteral("#,###,###,###,##0.0####")) + QLatin1Char(' ')
                      + szoveg(ertek("me"))},
            {"ert", ui::formatReportValue(Value(ertek("ert").asDouble()), QStringLiteral("#,###,###,###,###,##0.0####"))
                        + QLatin1Char(' ') + szoveg(ertek("pn"))},
            {"cs", QString()}});
    }

    // Each copy is the shared header values plus its own T1 caption and the same goods rows.
    // Because T1 is the group key with newPage set, every copy starts a page of its own.
    std::vector<ui::ReportGroupRows> peldanyok;
    for (const char* t1 : {"1.pld.: üzemeltető", "2.pld.: raktározást kérő", "3.pld.: vámhivatal"}) {
        ui::ReportRow r = minta;
        r.set("T1", QString::fromUtf8(t1));
        peldanyok.push_back({r, aruk});
    }
    return ui::ReportData(peldanyok);
}

void clsRko::Show()
{
    ui::ReportData d;
    // A failed read is reported by dbStep and nothing is shown; a window already open keeps its
    // earlier data.
    if (!ui::dbStep([&] { d = adatok(); }, {.title = QStringLiteral("Raktározási okmány"), .arrow = false}))
        return;
    // The window is made once and connected once; later calls only replace its data.
    if (!TRptrko) {
        TRptrko = std::make_unique<ui::ReportWindow>(rptRko());
        connect(TRptrko.get(), &ui::ReportWindow::closed, this, &clsRko::TRptrko_OnUnload);
    }
    TRptrko->setData(std::move(d));
    ui::dialogs().setPointer(ui::Pointer::Default);
    // Only Modality 1 opens the preview modally; every other value opens it modeless.
    TRptrko->show(Modality == 1 ? ui::Modality::Modal : ui::Modality::Modeless);
}

void clsRko::TRptrko_OnUnload()
{
    // Releasing first means the destructor finds no window to close again. deleteLater defers the
    // deletion until after the closed signal that called this handler has returned.
    if (TRptrko)
        TRptrko.release()->deleteLater();
    emit Bezarult();
}

ui::Report clsRko::rptRko()
{
    ui::Report r;
    r.title = QStringLiteral("Raktározási okmány");
    r.previewCaption = QStringLiteral("Raktározási okmány");
    const ui::ReportFont b{.bold = true};
    const ui::ReportFont nagy{.pointSize = 14, .bold = true};
    // jobb is the right edge shared by the layout; right-hand fields stretch to it, e.g. vhiv is
    // 9525 − 3515 = 6010 wide.
    const int jobb = 9525;

    ui::ReportGroup peldany;
    peldany.keyField = QStringLiteral("T1");
    peldany.newPage = true;
    ui::ReportBand& h = peldany.header;
    h.height = 5400;
    h.field("T1", "T1", 7824, 57, 1710, 240, Qt::AlignRight, {}, b);
    h.label("L1", QStringLiteral("ÁFA-raktár felügyeletét ellátó vámhivatal"), 0, 340, 3500, 240, Qt::AlignLeft, b);
    h.field("vhiv", "vhiv", 3515, 340, jobb - 3515, 240, Qt::AlignRight, {}, b);
    h.label("L2", QStringLiteral("ÁFA-raktár pontos címe"), 0, 623, 2200, 240, Qt::AlignLeft, b);
    h.field("rkcim", "rkcim", 2211, 623, jobb - 2211, 240, Qt::AlignRight, {}, b);
    h.label("L3", QStringLiteral("ÁFA-raktár üzemeltető neve,címe"), 0, 907, 2940, 240, Qt::AlignLeft, b);
    h.field("uzcim", "uzcim", 2948, 907, jobb - 2948, 240, Qt::AlignRight, {}, b);
    h.label("L4", QStringLiteral("ÁFA-raktár engedélyszáma:"), 0, 1190, 2430, 240, Qt::AlignLeft, b);
    h.field("rkeng", "rkeng", 2438, 1190, jobb - 2438, 240, Qt::AlignRight, {}, b);
    h.box(0, 1474, jobb, 225);
    h.label("L5", QStringLiteral("Raktározási okmány azonosítószáma"), 0, 1701, 3345, 285, Qt::AlignLeft, b, true);
    h.field("oid", "oid", 3402, 1701, jobb - 3402, 285, Qt::AlignRight, {}, b, true);
    h.label("L6", QStringLiteral("ÁFA raktár"), 0, 2098, jobb, 285, Qt::AlignHCenter, b);
    h.label("L7", QStringLiteral("BE"), 3700, 2480, 450, 240, Qt::AlignRight, b);
    h.label("L8", QStringLiteral("KI"), 5500, 2480, 450, 240, Qt::AlignLeft, b);
    h.box(4195, 2438, 630, 330);
    h.box(4819, 2438, 630, 330);
    h.field("BE", "BE", 4195, 2438, 630, 330, Qt::AlignHCenter, {}, nagy);
    h.field("KI", "KI", 4819, 2438, 630, 330, Qt::AlignHCenter, {}, nagy);
    h.label("L9", QStringLiteral("Raktározási okmány"), 0, 2891, jobb, 285, Qt::AlignHCenter, b);
    // The party table: a caption column, the storing and the withdrawing party.
    h.box(57, 3175, jobb - 57, 1247);
    // These two lines split the party box at the left edges of P1 and P2: a caption column, then
    // the storing and the withdrawing party.
    h.line(1644, 3175, 1644, 4422);
    h.line(5613, 3175, 5613, 4422);
    h.label("P0", QStringLiteral(" "), 57, 3175, 1587, 240, Qt::AlignLeft, b);
    h.label("P1", QStringLiteral("Beraktározó"), 1644, 3175, 3969, 240, Qt::AlignHCenter, b);
    h.label("P2", QStringLiteral("Kiraktározó"), 5613, 3175, 3911, 240, Qt::AlignHCenter, b);
    // Each row holds a caption, the receipt-side field and the issue-side field. Rows start at
    // 3430 + i × 248, so the last starts at 4174 and ends at 4414, inside the box bottom at 4422.
    const char* sorok[][3] = {{"neve", "bnev", "vnev"}, {"címe", "bcim", "vcim"}, {"adószáma", "bado", "vado"},
                              {"VPID-szám", "bvpid", "vvpid"}};
    for (int i = 0; i < 4; ++i) {
        const int y = 3430 + i * 248;
        h.line(57, y, jobb, y);
        h.label(QStringLiteral("PS%1").arg(i), QString::fromUtf8(sorok[i][0]), 100, y, 1500, 240, Qt::AlignLeft, b);
        h.field(QString::fromUtf8(sorok[i][1]), QString::fromUtf8(sorok[i][1]), 1700, y, 3860, 240);
        h.field(QString::fromUtf8(sorok[i][2]), QString::fromUtf8(sorok[i][2]), 5670, y, 3800, 240);
    }
    h.label("L10", QStringLiteral("Be/Kiraktározott termék"), 0, 4592, jobb, 285, Qt::AlignHCenter, b);
    h.box(57, 4932, jobb - 57, 454);
    // These x positions match the detail band's lines, so the heading columns line up with the
    // goods rows below.
    for (int x : {2835, 4762, 6463})
        h.line(x, 4932, x, 5386);
    // The goods table's heading, each caption on two lines as its column is narrow.
    const struct {
        int left, width;
        const char* line1;
        const char* line2;
    } fejlec[] = {{80, 2740, "Megnevezése (TARIC-kód/", "nemzeti kiegészítőkód)"},
                  {2860, 1880, "Mennyisége/", "mértékegysége"},
                  {4790, 1650, "Értéke/", "pénznem"},
                  {6490, 3000, "Csomagok jele, száma", "darabszáma"}};
    // n numbers each column's label pair: the first label increments it (G1a) and the second
    // reuses it (G1b), through G4a and G4b.
    int n = 0;
    for (const auto& c : fejlec) {
        h.label(QStringLiteral("G%1a").arg(++n), QString::fromUtf8(c.line1), c.left, 4955, c.width, 210);
        h.label(QStringLiteral("G%1b").arg(n), QString::fromUtf8(c.line2), c.left, 5160, c.width, 210);
    }

    // One detail row per ITJ group, boxed by the vertical lines and a bottom rule.
    r.detail.height = 227;
    r.detail.field("ITJ", "ITJ", 80, 0, 2740, 227);
    r.detail.field("m", "m", 2860, 0, 1880, 227, Qt::AlignRight);
    r.detail.field("ert", "ert", 4790, 0, 1650, 227, Qt::AlignRight);
    r.detail.field("cs", "cs", 6463, 0, jobb - 6463, 227, Qt::AlignRight, {}, {}, true);
    for (int x : {57, 2835, 4762, 6463, jobb})
        r.detail.line(x, 0, x, 227);
    r.detail.line(57, 227, jobb, 227);

    ui::ReportBand& f = peldany.footer;
    f.height = 4320;
    f.label("Z1", QStringLiteral("A termék értékesítéséről kiállított számla sorszáma:"), 0, 113, 4700, 240, Qt::AlignLeft, b);
    f.field("szla", "szla", 4762, 113, jobb - 4762, 240);
    f.line(4762, 353, jobb, 353);
    f.label("Z2", QStringLiteral("A be/kiraktározás időpontja"), 0, 397, 2700, 240, Qt::AlignLeft, b);
    f.field("dat", "dat", 2721, 397, 3000, 240, Qt::AlignLeft, QStringLiteral("yyyy.mm.dd."));
    f.line(2721, 637, 5721, 637);
    f.line(5800, 940, jobb, 940);
    f.label("Z3", QStringLiteral("Be/kiraktározó cégszerű aláírása"), 5800, 964, 3700, 240, Qt::AlignHCenter);
    f.line(0, 1247, jobb, 1247);
    f.label("Z4", QStringLiteral("Az áruvizsgálat  - módja:"), 0, 1417, 2600, 240);
    f.line(2600, 1640, jobb, 1640);
    f.label("Z5", QStringLiteral("- eredménye:"), 1300, 1700, 1300, 240);
    f.line(2600, 1920, jobb, 1920);
    f.label("Z6", QStringLiteral("Az 1992. évi LXXIV. tv. 66/I. § (6) és (7) bekezdés szerinti biztosíték:"), 0, 1984, jobb, 240);
    const char* biztositek[] = {"- módja:", "- azonosítója:", "- összege:"};
    for (int i = 0; i < 3; ++i) {
        f.label(QStringLiteral("ZB%1").arg(i), QString::fromUtf8(biztositek[i]), 567, 2268 + i * 283, 1600, 240);
        f.line(2200, 2268 + i * 283 + 220, jobb, 2268 + i * 283 + 220);
    }
    // The date and the signatures are left as blank lines to be filled by hand.
    f.label("Z7", QStringLiteral("______________________ 20_____ év _______________________ hó __________ -n."), 0, 3175, jobb, 240);
    f.label("Z8", QStringLiteral("P.H."), 5300, 3572, 600, 240);
    f.label("Z9", QStringLiteral("Pénzügyőr _______________________________________"), 5000, 3912, 4525, 240, Qt::AlignRight);
    r.groups.push_back(peldany);
    return r;
}

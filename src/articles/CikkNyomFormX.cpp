#include "CikkNyomFormX.h"

#include "DataControl.h"
#include "Format.h"
#include "Module1.h"
#include "PagedPrint.h"
#include "Printing.h"

#include <QDate>
#include <QPushButton>
#include <utility>

using ui::Pointer;

namespace {

// One data line: the label, its place, its caption before the run writes it, the caption the
// run puts before the value, and the article field by its position in the table.
struct AdatSor {
    int label;
    int left, top;
    const char* tervezett;
    const char* nyomtatott;
    int mezo;
    enum Betu { Alap, Nagy, Ablak } betu = Alap;
};

// The printed captions differ from the design captions in two places ("Göngyöleg: ",
// "Jövedéki adó: "): the stock window's unfilled view shows the design captions as they are.
const AdatSor AdatSorok[] = {
    {3, 240, 840, "Cikkszám:", "Cikkszám: ", 0, AdatSor::Nagy},
    {4, 240, 1200, "Megnevezés:", "Megnevezés: ", 1, AdatSor::Nagy},
    {5, 240, 3960, "Vámtarifaszám:", "Vámtarifaszám: ", 2},
    {6, 3120, 3960, "Mennyiségi egység:", "Mennyiségi egység: ", 3},
    {7, 240, 1560, "Tarifális megnevezés:", "Tarifális megnevezés: ", 5},
    {8, 6000, 3960, "Nettó súly:", "Nettó súly: ", 7},
    {9, 8760, 3960, "Bruttó súly:", "Bruttó súly: ", 26},
    {10, 240, 1920, "Árucsoport:", "Árucsoport: ", 9},
    {11, 11520, 3960, "Érzékeny áru:", "Érzékeny áru: ", 8},
    {12, 240, 5160, "Nettó ár:", "Nettó ár: ", 10},
    {13, 3120, 5160, "ÁFA %:", "ÁFA %: ", 11},
    {14, 6000, 5160, "Bruttó ár:", "Bruttó ár: ", 13},
    {15, 8760, 5160, "Mennyiség:", "Mennyiség: ", 12},
    {16, 11520, 5160, "Gyári szám:", "Gyári szám: ", 14},
    {17, 240, 6360, "Garancia kezdete:", "Garancia kezdete: ", 29},
    {18, 3120, 6360, "Garancia vége:", "Garancia vége: ", 15},
    {19, 240, 4680, "Származás:", "Származás: ", 30},
    {20, 240, 5520, "Beszerzési ár:", "Beszerzési ár: ", 22},
    {21, 3120, 5520, "Árrés %:", "Árrés %: ", 23},
    {22, 6000, 5520, "Jövedékadó:", "Jövedéki adó: ", 16},
    {23, 8760, 5520, "Fogyasztási adó:", "Fogyasztási adó: ", 17},
    {24, 240, 2640, "Gönygyöleg:", "Göngyöleg: ", 18},
    {25, 240, 4320, "SZJ:", "SZJ: ", 19},
    {26, 240, 5880, "Pénznem:", "Pénznem: ", 20},
    {27, 11520, 5520, "Tárgyi adómentes (TAM):", "Tárgyi adómentes (TAM): ", 21},
    {28, 240, 2280, "Árukód:", "Árukód: ", 25},
    {29, 6000, 6360, "Megjegyzés:", "Megjegyzés: ", 24},
    {30, 3120, 4680, "Különös mennyiség:", "Különös mennyiség: ", 27},
    {31, 6000, 4680, "Különös mértékegység 1:", "Különös mértékegység 1: ", 28, AdatSor::Ablak},
    {32, 8760, 4680, "Különös mértékegység 2:", "Különös mértékegység 2: ", 31},
    {33, 240, 3000, "Hibára jelölt:", "Hibára jelölt: ", 4},
    // The finished product a component goes into (its material norm).
    {34, 240, 3360, "Késztermék (anyagnormás):", "Késztermék (anyagnormás): ", 41},
};

QFont betu(AdatSor::Betu b)
{
    switch (b) {
    case AdatSor::Nagy:
        return ui::layoutFont(12, true);
    case AdatSor::Ablak: {
        // The window's own font, a plain sans serif.
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(8.25);
        return f;
    }
    case AdatSor::Alap:
        break;
    }
    return ui::layoutFont(9.75);
}

} // namespace

CikkNyomFormX::CikkNyomFormX()
    : PrintLayoutWindow(QStringLiteral("CikkNyomFormX"), 14895, 7650, QPageLayout::Landscape)
{
    setCancelFlag([](int v) { Module1::NyomtatasMegszakitva = std::int16_t(v); });
    setJobTitle(QStringLiteral("Cikkszám adatlap"));
    setPrintFailureMessage(QStringLiteral("A nyomtató nincs készenlétben!"),
                           QStringLiteral("FIGYELEM! Állítsa be az eszközt!"), ui::Icon::Critical);

    QFont marka(QStringLiteral("Arial"));
    marka.setStyleHint(QFont::SansSerif);
    marka.setPointSizeF(6);
    ui::setForeColor(addLabel(2, QStringLiteral("Palmorin - Velquarin"), 120, 120, 0, 0, marka), ui::vbColor(0x800000));
    addLabel(1, QStringLiteral("A  D  A  T  L  A  P"), 6480, 360, 0, 0, ui::layoutFont(14.25, true, false, true));
    for (const AdatSor& s : AdatSorok)
        addLabel(s.label, QString::fromUtf8(s.tervezett), s.left, s.top, 0, 0, betu(s.betu));
    addLabel(35, QStringLiteral("Dátum"), 240, 7200, 0, 0, ui::layoutFont(12));

    addLine(0, 0, 480, 0);
    addLine(0, 0, 0, 480);
    for (int top : {3840, 5040, 6240, 6720})
        addLine(240, top, 14760, top);

    ui::place(Command1, 10320, 0, 1335, 495);
    ui::place(Command2, 11880, 0, 1335, 495);
    ui::place(Command3, 13440, 0, 1335, 495);
}

CikkNyomFormX& CikkNyomFormX::instance()
{
    return ui::Forms::get<CikkNyomFormX>();
}

void CikkNyomFormX::AdatlapKitoltes(const engine::Recordset& rs)
{
    // Every line is written for every page: the window comes back with its design captions
    // after each one. A Null value leaves the caption with its blank alone.
    for (const AdatSor& s : AdatSorok) {
        const engine::Value v = s.mezo < rs.fieldCount() ? rs.value(s.mezo) : engine::Value::null();
        setLabel(s.label, QString::fromUtf8(s.nyomtatott) + ui::displayText(v));
    }
    setLabel(35, QStringLiteral("Dátum: ") + ui::dateText(QDateTime(QDate::currentDate(), QTime(0, 0))));
}

void CikkNyomFormX::Nyomtatas(ui::DataControl& cikkek, QWidget* cikkAblak)
{
    if (cikkek.recordCount() == 0) {
        ui::dialogs().setPointer(Pointer::Arrow);
        return;
    }
    CikkNyomFormX& lap = instance();
    // One article a page; "Mégse" leaves the article of that page current.
    ui::PagedPrint run{.page = lap, .mode = ui::PagedPrint::Records, .disabledDuring = cikkAblak};
    // The run starts on the current article, or on the last one when the recordset stands past it.
    run.atEnd = [&, elso = true]() mutable {
        engine::Recordset& rs = cikkek.rs();
        if (std::exchange(elso, false)) {
            if (rs.eof())
                rs.moveLast();
            if (rs.bof())
                rs.moveFirst();
        }
        return rs.eof();
    };
    run.fillRow = [&](int) { lap.AdatlapKitoltes(cikkek.rs()); };
    run.nextRow = [&] { cikkek.rs().moveNext(); };
    run.afterLast = [&] { cikkek.rs().moveLast(); };
    // Reading or moving the articles failed (the pending edits of the article window could not
    // be saved on a move): the run ends with the engine's word on it.
    run.onRefusal = [&](const engine::DbError& e) { cikkek.reportError(e); };
    run.run();
}

CikkNyomFormX& CikkNyomFormX::UresLap()
{
    CikkNyomFormX& lap = instance();
    // A page left behind loaded would still carry an article: the view starts from the design.
    if (lap.isLoaded())
        lap.unload();
    return lap;
}

void CikkNyomFormX::UresMegjelenites(ui::FormBase* owner)
{
    UresLap().showModal(owner);
}

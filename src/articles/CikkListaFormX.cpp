#include "CikkListaFormX.h"

#include "DataControl.h"
#include "Format.h"
#include "Module1.h"
#include "PagedPrint.h"
#include "Printing.h"

#include <QDate>
#include <QFont>
#include <QPushButton>

using ui::Pointer;

namespace {

constexpr int SorokLaponkent = 22;   // rows filled on a page
constexpr int Sorok = 25;            // rows laid out on the page
constexpr int Oszlopok = 4;
constexpr int ElsoCella = 3;
constexpr int UtolsoCella = ElsoCella + Sorok * Oszlopok - 1;   // Label102
constexpr int OszlopBal[Oszlopok] = {600, 2760, 7680, 9480};

// The label of row r (1..25), column c (1..4).
int cella(int r, int c) { return 4 * r + c - 2; }

QString fejlec()
{
    return QStringLiteral("Cikkszám") + QString(29, QLatin1Char(' ')) + QStringLiteral("Megnevezés")
        + QString(89, QLatin1Char(' ')) + QStringLiteral("Vámtarifaszám") + QString(12, QLatin1Char(' '))
        + QStringLiteral("Mennyiségi egység");
}

} // namespace

CikkListaFormX::CikkListaFormX()
    : PrintLayoutWindow(QStringLiteral("CikkListaFormX"), 14985, 11115, QPageLayout::Landscape)
{
    setCancelFlag([](int v) { Module1::NyomtatasMegszakitva = std::int16_t(v); });
    setJobTitle(QStringLiteral("Cikkszám lista"));
    setPrintFailureMessage(QStringLiteral("A nyomtató nincs készenlétben!"),
                           QStringLiteral("FIGYELEM! Állítsa be az eszközt!"), ui::Icon::Critical);

    ui::Label* marka = addLabel(103, QStringLiteral("Palmorin - Velquarin"), 120, 120, 0, 0, ui::layoutFont(6));
    ui::setForeColor(marka, ui::vbColor(0x800000));
    addLabel(1, QStringLiteral("CIKKSZÁM LISTA"), 7080, 120, 0, 0, ui::layoutFont(12, true, false, true));
    addLabel(105, QStringLiteral("Lapszám:"), 600, 360, 0, 0, ui::layoutFont(8.25));
    // The heads reach their columns through runs of blanks, measured in whole screen pixels:
    // with fractional blanks the last heads would fall well short of their columns.
    QFont fejFont = ui::layoutFont(8.25, true, false, true);
    fejFont.setHintingPreference(QFont::PreferFullHinting);
    addLabel(2, fejlec(), 600, 840, 0, 0, fejFont);
    for (int r = 1; r <= Sorok; ++r)
        for (int c = 1; c <= Oszlopok; ++c)
            addLabel(cella(r, c), QStringLiteral("-"), OszlopBal[c - 1], 1320 + 360 * (r - 1), 0, 0, ui::layoutFont(8.25));
    addLabel(104, QStringLiteral("Kiadva:"), 600, 10440, 0, 0, ui::layoutFont(9.75));

    Command2->setText(QStringLiteral("Nyomtatás"));
    ui::place(Command1, 11520, 120, 1095, 615);
    ui::place(Command2, 12720, 120, 1095, 615);
    // Drawn 30 twips past the page's right edge; kept whole on the page.
    ui::place(Command3, 14985 - 1095, 120, 1095, 615);
}

CikkListaFormX& CikkListaFormX::instance()
{
    return ui::Forms::get<CikkListaFormX>();
}

void CikkListaFormX::LapKezdes(int lapszam)
{
    // The window comes back with its design captions after every page: every cell and both
    // footer lines are written for every page, the first one too.
    for (int n = ElsoCella; n <= UtolsoCella; ++n)
        setLabel(n, QString());
    setLabel(104, QStringLiteral("Kiadva: ") + ui::dateText(QDateTime(QDate::currentDate(), QTime(0, 0))));
    setLabel(105, QStringLiteral("Lapszám: ") + QString::number(lapszam));
}

void CikkListaFormX::SorKitoltes(int sor, const engine::Recordset& rs)
{
    setLabel(cella(sor, 1), Funcs::NullSzovegText(rs.value(QStringLiteral("cikkszám"))));
    setLabel(cella(sor, 2), Funcs::NullSzovegText(rs.value(QStringLiteral("megnevezés"))));
    setLabel(cella(sor, 3), Funcs::NullSzovegText(rs.value(QStringLiteral("vámtarifaszám"))));
    setLabel(cella(sor, 4), Funcs::NullSzovegText(rs.value(3)));
}

void CikkListaFormX::Nyomtatas(ui::DataControl& cikkek)
{
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Hourglass);
    if (cikkek.recordCount() <= 0) {
        d.setPointer(Pointer::Arrow);
        d.beep();
        d.message(QStringLiteral("Nincs nyomtatandó adat!"), QStringLiteral("FIGYELEM!"), ui::Icon::Information,
                  ui::Buttons::OK);
        d.setPointer(Pointer::Arrow);
        return;
    }

    CikkListaFormX& lap = instance();
    // The list starts wherever the article window stands and follows its current order.
    ui::PagedPrint run{.page = lap, .mode = ui::PagedPrint::Rows, .rowsPerPage = SorokLaponkent};
    run.startPage = [&](int lapszam) { lap.LapKezdes(lapszam); };
    run.atEnd = [&] { return cikkek.rs().eof(); };
    run.fillRow = [&](int sor) { lap.SorKitoltes(sor, cikkek.rs()); };
    run.nextRow = [&] { cikkek.rs().moveNext(); };
    run.afterLast = [&] {
        engine::Recordset& rs = cikkek.rs();
        if (rs.eof() && rs.recordCount() > 0)
            rs.moveLast();
    };
    // Reading or moving the articles failed (the pending edits of the article window could not
    // be saved on a move): the run ends with the engine's word on it.
    run.onRefusal = [&](const engine::DbError& e) { cikkek.reportError(e); };
    run.run();
}

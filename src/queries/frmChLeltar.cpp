/*
 * Shows one inventory line and keeps its difference figures current. The setters fill the labels,
 * and every change of the counted stock, whether by setter or by typing, goes through Szamol,
 * which derives the difference, its value and its VAT content from the book stock. The movement
 * buttons rebind Data1 to a grouped statement over BEVET and/or KIVET, filtered by the line's
 * description, VAT rate and unit, and write one totals line per table below the grid. Closing by
 * button or by frame asks whether to keep the count, and Form_Unload reports through OnUnload
 * whether the kept count differs from the one the line had.
 */
#include "frmChLeltar.h"

#include "Database.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Recordset.h"
#include "Report.h"

#include <cmath>

namespace queries {

namespace {
const QString CRLF = QStringLiteral("\r\n");
// The movement list's quantities and values, and the totals lines.
const QString MozgasFormatum = QStringLiteral("###,###,###,##0.0#");
const QString OsszesenFormatum = QStringLiteral("###,###,###,###,###,##0.0##");
// The article of the line: description, VAT rate and unit, bound in this order.
const QString SorFeltetel = QStringLiteral(" WHERE MEGNEVEZES=? AND AFA=? AND MENNY_EGYS=?");
} // namespace

frmChLeltar::frmChLeltar()
    : FormBase(QStringLiteral("frmChLeltar"))
{
    // The keys that the buttons name, wherever the focus stands in the window.
    setCommandKey(Qt::Key_F2, [this] { Command1_Click(); });
    setCommandKey(Qt::Key_F3, [this] { Command2_Click(); });
    setCommandKey(Qt::Key_F4, [this] { Command3_Click(); });
    setCommandKey(Qt::Key_Escape, [this] { Command4_Click(); });
    setWindowTitle(QString::fromUtf8("Leltár adatok - Palmorin - Velquarin"));
    setBorderStyle(ui::BorderStyle::Sizable);
    setStartPosition(ui::StartPosition::CenterScreen);
    client()->setMinimumSize(ui::tw(9000), ui::tw(6240));

    // Label1 shows the description in this bold font; setMegnevezes fills it.
    QFont vastag(QStringLiteral("MS Sans Serif"));
    vastag.setStyleHint(QFont::SansSerif);
    vastag.setPointSizeF(9.75);
    vastag.setBold(true);
    Label1 = new ui::Label(client());
    Label1->setFont(vastag);
    ui::place(Label1, 120, 120, 8760, 300);
    Label2 = new ui::Label(client());
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::place(Label2, 120, 480, 4200, 1000);
    Label3 = new ui::Label(client(), QString::fromUtf8("Valós készlet"));
    ui::place(Label3, 4500, 480, 2000, 255);
    Text1 = new ui::TextBox(client());
    Text1->setAlignment(Qt::AlignRight);
    ui::place(Text1, 4500, 760, 2000, 315);
    Label4 = new ui::Label(client());
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::place(Label4, 4500, 1140, 4380, 800);
    Command1 = new QPushButton(QString::fromUtf8("&Mozgások - F2"), client());
    ui::place(Command1, 120, 2040, 1900, 375);
    Command2 = new QPushButton(QString::fromUtf8("&Bevétel - F3"), client());
    ui::place(Command2, 2100, 2040, 1900, 375);
    Command3 = new QPushButton(QString::fromUtf8("&Kivétel - F4"), client());
    ui::place(Command3, 4080, 2040, 1900, 375);
    Command4 = new QPushButton(QString::fromUtf8("&Vissza - ESC"), client());
    ui::place(Command4, 6960, 2040, 1920, 375);
    // The list shows nothing until a movement command fills it.
    Data1.setRecordSource(QStringLiteral("SELECT BEDATUM as dat, MENNYISEG as m, NETTO as ne FROM BEVET WHERE MEGNEVEZES=?"),
                          {engine::Value::null()});
    Data1.setOpenMode(engine::OpenMode::Snapshot);
    Data1.hide();
    ui::place(&DBGrid1, 120, 2520, 8760, 2900);
    // The fields dat, m and ne are the aliases that every movement statement gives its first
    // SELECT; in a UNION, the first part's names apply to the whole result.
    DBGrid1.setColumns({{QStringLiteral("dat"), QString::fromUtf8("Dátum"), 2400, true},
                        {QStringLiteral("m"), QString::fromUtf8("Mennyiség"), 2600, true, MozgasFormatum},
                        {QStringLiteral("ne"), QString::fromUtf8("Nettó érték"), 3000, true, MozgasFormatum}});
    DBGrid1.setAllowUpdate(false);
    Label5 = new ui::Label(client());
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::place(Label5, 120, 5520, 8760, 600);

    connect(Command1, &QPushButton::clicked, this, &frmChLeltar::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmChLeltar::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmChLeltar::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmChLeltar::Command4_Click);
    connect(Text1, &ui::TextBox::changed, this, &frmChLeltar::Text1_Change);
    connect(Text1, &ui::TextBox::lostFocus, this, [this] { Text1_LostFocus(); });
    // The hourglass set here is reset to the default in Form_Load and in the destructor.
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
}

frmChLeltar::~frmChLeltar()
{
    ui::dialogs().setPointer(ui::Pointer::Default);
}

void frmChLeltar::Form_Load()
{
    // The box starts at 0 until setValosKeszlet writes a count into it.
    Text1->setText(QStringLiteral("0"));
    ui::dialogs().setPointer(ui::Pointer::Default);
}

// --- the line's values -------------------------------------------------------------------

void frmChLeltar::setKeszlet(double v)
{
    // Both the book stock and the counted stock take the value, so until a count arrives the
    // difference is 0.
    m_Keszlet = v;
    m_ValosKeszlet = v;
}

void frmChLeltar::setMegnevezes(const QString& v)
{
    m_Megnevezes = v;
    load();
    Label1->setText(v);
}

void frmChLeltar::setEgysegar(double v)
{
    m_Egysegar = v;
    // AdatokKiir rewrites all four lines of Label2 on each call, so whichever setter runs last
    // leaves the label complete.
    AdatokKiir();
}

void frmChLeltar::setAFA(quint8 v)
{
    m_AFA = v;
    AdatokKiir();
}

void frmChLeltar::setMenny_egys(const QString& v)
{
    m_Menny_egys = v;
    AdatokKiir();
}

void frmChLeltar::setVKE(double v)
{
    // m_VKE keeps the count the line had when the window opened; ZarasiKerdes compares the kept
    // count against it to decide DataChanged.
    m_VKE = v;
    setValosKeszlet(v);
}

void frmChLeltar::setValosKeszlet(double v)
{
    m_ValosKeszlet = v;
    Text1->setText(ui::numberText(v));   // recomputes through Text1_Change
    Szamol();
}

void frmChLeltar::AdatokKiir()
{
    Label2->setText(QString::fromUtf8("Mennyiségi egység: ") + m_Menny_egys.toUpper() + CRLF
                    + QString::fromUtf8("ÁFA kód: ") + QString::number(m_AFA) + CRLF
                    + QString::fromUtf8("Egységár: ") + ui::numberText(m_Egysegar) + CRLF
                    + QString::fromUtf8("Készlet: ") + ui::numberText(m_Keszlet));
}

void frmChLeltar::Szamol()
{
    // A positive difference means less was counted than the books hold. For example, a book stock
    // of 10, a count of 7, a unit price of 250 and a VAT rate of 27 give a difference of 3, a
    // value of 750 and a VAT content of 202.5.
    m_Elteres = m_Keszlet - m_ValosKeszlet;
    m_ElteresErteke = m_Egysegar * m_Elteres;
    // Dividing by 100.0 keeps the arithmetic in floating point; m_AFA / 100 would be 0 for any
    // rate below 100.
    m_ElteresAFA = m_AFA / 100.0 * m_ElteresErteke;
    Eltereskiir();
}

void frmChLeltar::Eltereskiir()
{
    Label4->setText(QString::fromUtf8("Eltérés: ") + ui::numberText(m_Elteres) + CRLF
                    + QString::fromUtf8("Eltérés értéke: ") + ui::numberText(m_ElteresErteke) + CRLF
                    + QString::fromUtf8("Eltérés ÁFA tartalma:") + ui::numberText(m_ElteresAFA) + CRLF);
}

// --- the count box -------------------------------------------------------------------------------

void frmChLeltar::Text1_Change()
{
    // Text that does not parse, or that parses to infinity or NaN, leaves the previous count, so
    // while typing the labels keep showing the last valid difference.
    double d = 0;
    if (ui::parseNumber(Text1->text(), d) && std::isfinite(d))
        m_ValosKeszlet = d;
    Szamol();
}

bool frmChLeltar::Text1_LostFocus()
{
    // An empty box means the book stock: the count falls back to m_Keszlet and the difference to
    // 0.
    if (Text1->text().trimmed().isEmpty()) {
        m_ValosKeszlet = m_Keszlet;
        Szamol();
        return true;
    }
    // A count that a number cannot hold exactly is refused first, and the focus goes back to the
    // box.
    if (!ui::heldExactly(Text1->text())) {
        ui::dialogs().message(ui::notHeldExactlyMessage(QString::fromUtf8("Valós készlet")), {}, ui::Icon::Critical);
        Text1->setFocus();
        return false;
    }
    double d = 0;
    const bool szam = ui::parseNumber(Text1->text(), d) && std::isfinite(d);
    // Nothing is counted below zero.
    if (szam && d < 0) {
        ui::dialogs().message(QString::fromUtf8("A valós készlet nem lehet negatív!"), {}, ui::Icon::Critical);
        Text1->setFocus();
        return false;
    }
    if (szam) {
        m_ValosKeszlet = d;
        Szamol();
        return true;
    }
    ui::dialogs().message(QString::fromUtf8("Érvénytelen szám a beviteli mezőben!"), {}, ui::Icon::Critical);
    Text1->setFocus();
    return false;
}

// --- movements -----------------------------------------------------------------------------------

void frmChLeltar::Command1_Click()
{
    // Each half of the UNION binds the three line values, hence two parameter sets. Issues are
    // negated so they show as outflows, and ORDER BY 1, 2 sorts by day and then by quantity.
    Mozgasok(QStringLiteral("SELECT BEDATUM as dat,SUM(MENNYISEG) as m,SUM(NETTO*MENNYISEG) as ne FROM BEVET") + SorFeltetel
                 + QStringLiteral(" GROUP BY BEDATUM  UNION SELECT KIDATUM,SUM(MENNYISEG)*-1,SUM(NETTO*MENNYISEG)*-1 FROM KIVET")
                 + SorFeltetel + QStringLiteral(" GROUP BY KIDATUM ORDER BY 1, 2"),
             2, {QStringLiteral("BEVET"), QStringLiteral("KIVET")});
}

void frmChLeltar::Command2_Click()
{
    Mozgasok(QStringLiteral("SELECT BEDATUM as dat,SUM(MENNYISEG) as m,SUM(NETTO*MENNYISEG) as ne FROM BEVET") + SorFeltetel
                 + QStringLiteral(" GROUP BY BEDATUM"),
             1, {QStringLiteral("BEVET")});
}

void frmChLeltar::Command3_Click()
{
    Mozgasok(QStringLiteral("SELECT KIDATUM as dat,SUM(MENNYISEG) as m,SUM(NETTO*MENNYISEG) as ne FROM KIVET") + SorFeltetel
                 + QStringLiteral(" GROUP BY KIDATUM"),
             1, {QStringLiteral("KIVET")});
}

void frmChLeltar::Mozgasok(const QString& lista, int listaParameterek, const QStringList& osszesitok)
{
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    // Each set is the description, the VAT rate and the unit, in SorFeltetel's order; with
    // listaParameterek = 2 this gives six values.
    engine::Params p;
    for (int i = 0; i < listaParameterek; ++i)
        p.insert(p.end(), {m_Megnevezes, int(m_AFA), m_Menny_egys});
    Data1.setRecordSource(lista, p);
    QStringList sorok;
    ui::dbStep(
        [&] {
            // A failed refresh becomes a DbError, so the report lambda resets the pointer and
            // shows the message.
            if (!Data1.refresh(false))
                throw engine::DbError(engine::ErrorKind::Other, Data1.lastError());
            // Totals are queried separately for each table instead of being summed from the grid
            // rows.
            for (const QString& tabla : osszesitok)
                sorok << OsszesenSor(tabla);
            Label5->setText(sorok.join(CRLF));
            ui::dialogs().setPointer(ui::Pointer::Default);
        },
        {.arrow = false, .beep = false, .report = [](const engine::DbError& e) {
             ui::dialogs().setPointer(ui::Pointer::Default);
             ui::dialogs().message(QString::fromUtf8("A mozgások lekérdezése nem sikerült!") + CRLF + e.message(), {},
                                   ui::Icon::Critical);
         }});
}

QString frmChLeltar::OsszesenSor(const QString& tabla)
{
    // This runs on Data1's database with the same three line values; an article with no lines in
    // the table gives Null sums.
    auto osszes = Data1.database()->openRecordset(
        QStringLiteral("SELECT SUM(MENNYISEG) as m,SUM(NETTO*MENNYISEG) as ne FROM ") + tabla + SorFeltetel,
        {m_Megnevezes, int(m_AFA), m_Menny_egys}, engine::OpenMode::Snapshot);
    // Any table other than BEVET is labelled as issues.
    const QString fej = tabla == QLatin1String("BEVET") ? QString::fromUtf8("Betárolva összesen: ")
                                                         : QString::fromUtf8("Kitárolva összesen: ");
    return fej + ui::formatReportValue(osszes->value(QStringLiteral("m")), OsszesenFormatum) + QLatin1Char(' ') + m_Menny_egys
        + QStringLiteral(", ") + ui::formatReportValue(osszes->value(QStringLiteral("ne")), OsszesenFormatum)
        + QString::fromUtf8(" Ft értékben");
}

// --- closing -------------------------------------------------------------------------------------

bool frmChLeltar::ZarasiKerdes()
{
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    const ui::Answer valasz = ui::dialogs().message(QString::fromUtf8("Kivánja menteni a megváltozott adatokat?"),
                                                    QString::fromUtf8("Kilépés megerősítése"), ui::Icon::Question,
                                                    ui::Buttons::YesNoCancel);
    ui::dialogs().setPointer(ui::Pointer::Default);
    if (valasz == ui::Answer::Yes) {
        // Yes keeps what the box holds, read as leaving the box reads it: a text that is no
        // number is shown as such and the window stays open to mend it.
        if (!Text1_LostFocus())
            return false;
        // DataChanged is true only when the kept count differs from the one the line had, so
        // answering Yes without a change leads to no write.
        m_DataChanged = m_VKE != m_ValosKeszlet;
        return true;
    }
    if (valasz == ui::Answer::No) {
        // No discards the count: the inventory window receives false.
        m_DataChanged = false;
        return true;
    }
    // Cancel keeps the window open.
    return false;
}

void frmChLeltar::Command4_Click()
{
    if (ZarasiKerdes())
        unload();
}

void frmChLeltar::Form_QueryUnload(bool& cancel, ui::UnloadMode mode)
{
    // Only a close in Frame mode asks the question here; Cancel, or a count that must be
    // corrected, sets cancel and the window stays open.
    if (mode == ui::UnloadMode::Frame && !ZarasiKerdes())
        cancel = true;
}

void frmChLeltar::Form_Unload(bool&)
{
    // Sends the decision that ZarasiKerdes left in m_DataChanged; when it is true, the inventory
    // window writes the count back into the line.
    emit OnUnload(m_DataChanged);
}


} // namespace queries

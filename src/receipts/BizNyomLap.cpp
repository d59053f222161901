/*
 * Lays out and drives the printed page that receipts and issues share. The constructor draws the
 * fixed frame, the captions and twenty data labels that start as "-", taking the title, the date
 * and partner captions and the figures heading from the kind's Fajta. Printing then runs through
 * the paged print driver: each page starts by blanking the data labels, then one document row is
 * written into them, either from a caller's callback or row by row from a recordset. The kinds are
 * function-local statics because the page keeps only a reference to its Fajta.
 */
#include "BizNyomLap.h"

#include "Format.h"
#include "Module1.h"
#include "Printing.h"

#include <QPushButton>
#include <utility>

using engine::Value;

// The receipt kind. Its date caption starts at 6840 twips, against 7320 for issues, and its
// figures heading pads with 16 spaces where the issue heading pads with 21.
const BizNyomLap::Fajta& BizNyomLap::bevetel()
{
    static const Fajta f{QStringLiteral("RAKTÁRI BEVÉTELI BIZONYLAT"),
                         QStringLiteral("Bevételezés dátuma:"),
                         6840,
                         QStringLiteral("Eladó neve:"),
                         QStringLiteral("Mennyiség, menny.egység:") + QString(16, u' ')
                             + QStringLiteral("Beszerzési nettó egységár:  ÁFA%:  Bruttó egységár: Devizanem:"),
                         documents::receipts()};
    return f;
}

const BizNyomLap::Fajta& BizNyomLap::kiadas()
{
    static const Fajta f{QStringLiteral("RAKTÁRI KIADÁSI BIZONYLAT"),
                         QStringLiteral("Kiadás dátuma:"),
                         7320,
                         QStringLiteral("Vevő neve:"),
                         QStringLiteral("Mennyiség, menny.egység:") + QString(21, u' ')
                             + QStringLiteral("Eladási nettó egységár:  ÁFA%:  Bruttó egységár: Devizanem:"),
                         documents::issues()};
    return f;
}

BizNyomLap::BizNyomLap(const QString& formName, const Fajta& fajta)
    : PrintLayoutWindow(formName, 10875, 13245, QPageLayout::Portrait)
    , fajta_(fajta)
{
    // The print driver reports a cancel through this setter; BizNyomParancs reads the flag as 1
    // after a print and then writes no log row.
    setCancelFlag([](int v) { Module1::NyomtatasMegszakitva = std::int16_t(v); });
    // "RAKTÁRI BEVÉTELI BIZONYLAT" prints as the job "Raktári bevételi bizonylat".
    setJobTitle(fajta_.Label1.left(1) + fajta_.Label1.mid(1).toLower());
    setPrintFailureMessage(QStringLiteral("HIBA! A nyomtató nincs készenlétben!"),
                           QStringLiteral("FIGYELEM! A nyomtatót kapcsolja be és ellenőrizze!"), ui::Icon::Critical);
    setSingleBorder(true);

    // The three buttons sit side by side on the top edge, 1560 twips apart: 1335 wide plus a 225
    // gap.
    ui::place(Command1, 6240, 0, 1335, 615);
    ui::place(Command2, 7800, 0, 1335, 615);
    ui::place(Command3, 9360, 0, 1335, 615);

    // The six width-2 lines draw the outer frame from (240,600) to (10800,8760) and the heavy
    // rules at y 1200 and 6480. The rest are width 1: Line7 splits the title band at x 7800, and
    // Line8 is a short rule just above the totals row at y 5520.
    addLine(10800, 600, 240, 600, 2);        // Line1
    addLine(240, 600, 240, 8760, 2);         // Line2
    addLine(10800, 600, 10800, 8760, 2);     // Line4
    addLine(240, 8760, 10800, 8760, 2);      // Line10
    addLine(240, 1200, 10800, 1200, 2);      // Line5
    addLine(240, 6480, 10800, 6480, 2);      // Line9
    addLine(240, 1800, 10800, 1800);         // Line3
    addLine(240, 3360, 10800, 3360);         // Line6
    addLine(7800, 600, 7800, 1200);          // Line7
    addLine(3960, 5400, 10560, 5400);        // Line8

    // The number passed first is the label's id, which setLabel and dataLabels use. Captions take
    // ids between the data ids, so a caption id must never be reused for data.
    const QFont caption = ui::layoutFont(12, true);
    addLabel(1, fajta_.Label1, 3120, 720, 0, 0, ui::layoutFont(14.25, true, false, true));
    ui::Label* brand = addLabel(2, QStringLiteral("Palmorin - Velquarin"), 120, 120, 0, 0, ui::layoutFont(3.75));
    ui::setForeColor(brand, ui::vbColor(0x800000));
    addLabel(4, QStringLiteral("Dátum:"), 360, 1320, 0, 0, caption);
    addLabel(6, fajta_.Label6, fajta_.Label6Left, 1320, 0, 0, caption);
    addLabel(8, fajta_.Label8, 360, 1920, 0, 0, caption);
    addLabel(10, QStringLiteral("Ir.szám, székhely:"), 360, 2400, 0, 0, caption);
    addLabel(13, QStringLiteral("Cím, adószám:"), 360, 2880, 0, 0, caption);
    addLabel(16, QStringLiteral("Megnevezés:"), 360, 3480, 0, 0, caption);
    addLabel(18, QStringLiteral("Árukód:"), 360, 3960, 0, 0, caption);
    addLabel(19, QStringLiteral("Cikkszám:"), 4320, 3960, 0, 0, caption);
    addLabel(22, fajta_.Label22, 360, 4440, 0, 0, ui::layoutFont(12, true, false, true));
    addLabel(28, QStringLiteral("Összesen nettó:"), 2280, 5520, 0, 0, caption);
    addLabel(29, QStringLiteral("Összesen bruttó:"), 2160, 6000, 0, 0, caption);
    addLabel(34, QStringLiteral("Megjegyzés:"), 240, 8880, 0, 0, ui::layoutFont(12));

    const QFont data = ui::layoutFont(12);
    const QFont bold = ui::layoutFont(12, true);
    const QString dash = QStringLiteral("-");
    // Every data label starts as "-", and the signature label 33 starts as "Aláírás"; BizNyomTorol
    // blanks all of them at each page start.
    addLabel(3, dash, 10605, 720, 0, 0, ui::layoutFont(14.25, true), Qt::AlignRight);
    addLabel(5, dash, 1200, 1320, 0, 0, data);
    addLabel(7, dash, 9000, 1320, 0, 0, data);
    addLabel(9, dash, 2280, 1920, 8370, 285, data);
    addLabel(11, dash, 2280, 2400, 690, 285, data);
    addLabel(12, dash, 3120, 2400, 7530, 285, data);
    addLabel(14, dash, 2280, 2880, 5370, 285, data);
    addLabel(15, dash, 7800, 2880, 2850, 285, data);
    addLabel(17, dash, 2280, 3480, 8370, 285, data);
    addLabel(20, dash, 2280, 3960, 1890, 285, data);
    addLabel(21, dash, 5520, 3960, 5130, 285, data);
    addLabel(23, dash, 360, 4920, 1770, 285, bold, Qt::AlignRight);
    addLabel(24, dash, 2280, 4920, 810, 285, bold);
    addLabel(25, dash, 4080, 4920, 2730, 285, data, Qt::AlignRight);
    addLabel(26, dash, 6960, 4920, 645, 285, data, Qt::AlignRight);
    addLabel(32, dash, 7800, 4920, 1650, 285, data, Qt::AlignRight);
    addLabel(27, dash, 9600, 4920, 1050, 285, data);
    addLabel(30, dash, 4080, 5520, 2715, 285, bold, Qt::AlignRight);
    addLabel(31, dash, 4080, 6000, 2715, 285, bold, Qt::AlignRight);
    addLabel(33, QStringLiteral("Aláírás"), 5040, 8280, 0, 0, bold, Qt::AlignHCenter);
}

// Holds exactly the 20 ids that BizNyomKitolt writes, in its order (30 before 27 and 26), so
// blanking and filling touch the same labels. A new data label must be added both here and there.
const std::vector<int>& BizNyomLap::dataLabels()
{
    static const std::vector<int> order = {3, 5, 7, 9, 11, 12, 14, 15, 17, 20, 21, 23, 24, 25, 30, 27, 26, 32, 31, 33};
    return order;
}

// Runs at each page start of both print runs, so a fill that returns early because there is no
// current row leaves a blank page, not the previous document's figures.
void BizNyomLap::BizNyomTorol()
{
    for (int n : dataLabels())
        setLabel(n, QString());
}

namespace {
QString numberShown(const Value& v)
{
    return Funcs::NullSzovegText(Module1::NullSzam(v));
}

QString dateShown(const Value& v)
{
    const Value d = Funcs::NullDatum(v);
    // Anything that NullDatum does not give back as a date shows as an empty label.
    if (!d.isDate())
        return QString();
    return ui::dateText(d.asDateTime().date());
}

QString textShown(const Value& v)
{
    return Funcs::NullSzovegText(v);
}
} // namespace

// Columns whose names differ between receipts and issues (the line date, the five partner columns
// and the person) come from the kind's series; the rest are read by fixed name. Partner columns 0
// to 4 go to labels 9, 11, 12, 14 and 15, the name, postcode, seat, address and tax number, as the
// captions beside them read.
void BizNyomLap::BizNyomKitolt(const engine::Recordset& rs)
{
    if (!rs.isOpen() || !rs.hasCurrent())
        return;
    setLabel(3, numberShown(rs.value(QStringLiteral("Sorszám"))));
    setLabel(5, dateShown(rs.value(QStringLiteral("Dátum"))));
    setLabel(7, dateShown(rs.value(fajta_.sorozat.lineDateColumn)));
    setLabel(9, textShown(rs.value(fajta_.sorozat.partnerColumns[0])));
    setLabel(11, textShown(rs.value(fajta_.sorozat.partnerColumns[1])));
    setLabel(12, textShown(rs.value(fajta_.sorozat.partnerColumns[2])));
    setLabel(14, textShown(rs.value(fajta_.sorozat.partnerColumns[3])));
    setLabel(15, textShown(rs.value(fajta_.sorozat.partnerColumns[4])));
    setLabel(17, textShown(rs.value(QStringLiteral("Megnevezés"))));
    setLabel(20, textShown(rs.value(QStringLiteral("Árukód"))));
    setLabel(21, textShown(rs.value(QStringLiteral("Cikkszám"))));
    setLabel(23, numberShown(rs.value(QStringLiteral("Mennyiség"))));
    setLabel(24, textShown(rs.value(QStringLiteral("MennyEgység"))));
    setLabel(25, numberShown(rs.value(QStringLiteral("BeszerzésiNettóÁr"))));
    setLabel(30, numberShown(rs.value(QStringLiteral("ÖsszesenNettóÁr"))));
    setLabel(27, textShown(rs.value(QStringLiteral("Devizanem"))));
    setLabel(26, numberShown(rs.value(QStringLiteral("ÁFA"))));
    setLabel(32, numberShown(rs.value(QStringLiteral("BruttóÁr"))));
    setLabel(31, numberShown(rs.value(QStringLiteral("BruttóÖsszesen"))));
    // The date and time are those of the fill, so that a copy shows when it was printed.
    const QDateTime now = QDateTime::currentDateTime();
    // The format H has no leading zero: a print at 9:05:07 shows "Nyomtatva: " then the date, then
    // "9:05:07" after the person's name.
    setLabel(33, textShown(rs.value(fajta_.sorozat.personColumn)) + QStringLiteral("    Nyomtatva: ")
                     + ui::dateText(now.date()) + QLatin1Char(' ')
                     + now.time().toString(QStringLiteral("H:mm:ss")));
}

// A one-row run: atEnd stays false until nextRow has run once, so the driver fills the page and
// shows it once, then stops. The lambdas capture locals by reference, which holds because run()
// has finished by the time this returns.
ui::PagedPrint::End BizNyomLap::BizNyomEgy(ui::FormBase* owner, const std::function<void()>& kitolt)
{
    bool megvolt = false;
    ui::PagedPrint run{.page = *this, .mode = ui::PagedPrint::Records, .owner = owner};
    run.startPage = [this](int) { BizNyomTorol(); };
    run.atEnd = [&] { return megvolt; };
    run.fillRow = [&](int) { kitolt(); };
    run.nextRow = [&] { megvolt = true; };
    return run.run();
}

ui::PagedPrint::End BizNyomLap::BizNyomSorozat(ui::FormBase* owner, engine::Recordset& rs)
{
    ui::PagedPrint run{.page = *this, .mode = ui::PagedPrint::Records, .owner = owner};
    run.startPage = [this](int) { BizNyomTorol(); };
    // Only the first atEnd call moves to the first row, so the series starts at row one whatever
    // row was current. Later calls only test eof after nextRow's moveNext; with three rows, pages
    // 1, 2 and 3 are filled, then eof ends the run.
    run.atEnd = [&, elso = true]() mutable {
        if (std::exchange(elso, false))
            rs.moveFirst();
        return rs.eof();
    };
    run.fillRow = [&](int) { BizNyomKitolt(rs); };
    run.nextRow = [&] { rs.moveNext(); };
    return run.run();
}

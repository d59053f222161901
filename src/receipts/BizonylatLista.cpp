#include "BizonylatLista.h"

#include "Ablakok.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Naplo.h"
#include "Schema.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <cmath>
#include <utility>

using engine::DbError;
using engine::Value;
using ui::dialogs;

BizonylatLista::BizonylatLista(const Leiras& leiras)
    : FormBase(leiras.formName)
    , leiras_(leiras)
{
    setWindowTitle(leiras_.cim);
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSizeTwips(18000, 10500);

    QMenu* nyomtatas = menuBar()->addMenu(QStringLiteral("&Nyomtatás"));
    Nyomtat = nyomtatas->addAction(QStringLiteral("Kijelölt adatsor"));
    nyomtatas->addSeparator();
    NapiOsszes = nyomtatas->addAction(leiras_.napiMenu);
    Segedlet = menuBar()->addAction(QStringLiteral("&Segédlet"));
    Kilepes = menuBar()->addAction(QStringLiteral("&Kilépés"));
    connect(Nyomtat, &QAction::triggered, this, &BizonylatLista::Nyomtat_Click);
    connect(NapiOsszes, &QAction::triggered, this, &BizonylatLista::NapiOsszes_Click);
    connect(Segedlet, &QAction::triggered, this, &BizonylatLista::Segedlet_Click);
    connect(Kilepes, &QAction::triggered, this, &BizonylatLista::Kilepes_Click);

    // The grey band across the top, under the search box and the number.
    Frame1 = new QFrame(client());
    Frame1->setFrameShape(QFrame::Panel);
    Frame1->setFrameShadow(QFrame::Raised);
    ui::setBackColor(Frame1, ui::vbColor(0xC0C0C0));
    ui::place(Frame1, 0, 0, 18000, 600);
    Frame1->lower();

    ui::place(&Text1, 120, 135, 1800, 330);
    ui::setBackColor(&Text1, ui::vbColor(0xFFC0C0));
    Text1.setToolTip(QStringLiteral("Kódra keres"));
    connect(&Text1, &ui::TextBox::changed, this, &BizonylatLista::Text1_Change);
    Label1.move(ui::tw(2010), ui::tw(180));
    Label1.setAutoSize(true);
    ui::setForeColor(&Label1, ui::vbColor(0xFF0000));
    ui::setBackColor(&Label1, ui::vbColor(0xC0C0C0));

    ui::place(&Label2, 15600, 120, 2280, 360);
    ui::setBackColor(&Label2, ui::vbColor(0x00FFFF));
    Label2.setFrameShape(QFrame::Panel);
    Label2.setFrameShadow(QFrame::Sunken);
    Label2.setAlignment(Qt::AlignCenter);
    QFont bold = Label2.font();
    bold.setBold(true);
    Label2.setFont(bold);
    Label2.setToolTip(QStringLiteral("Sorszám"));
    Label3.setVisible(false);
    DTPicker1.setVisible(false);
    RegisztData.setVisible(false);

    ui::place(&DBGrid1, 0, 600, 18000, 9555);
    ui::place(&NyelvData, 0, 10155, 18000, 345);
    // The list's caption stands at the right end of its navigation bar.
    if (auto* felirat = NyelvData.findChild<QLabel*>()) {
        felirat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        felirat->setIndent(6);
    }
    std::vector<ui::GridColumn> columns;
    if (const data::TableDef* t = data::table(data::VixraktKmx, leiras_.sorozat.documentTable)) {
        const QStringList fields = t->columnNames();
        for (int i = 0; i < fields.size() && i < leiras_.feliratok.size(); ++i)
            columns.push_back({fields[i], leiras_.feliratok[i], 0, true});
    }
    DBGrid1.setColumns(columns);
    // The grid only shows the documents; a header click sorts them (the grid's own header sort).

    useQuitFlag([this] { Kilepes_Click(); });
}

void BizonylatLista::Form_Load()
{
    mentettSor_ = {};
    naploSzoveg_.clear();
}

void BizonylatLista::Form_Activate()
{
    Module1::HivoForm = leiras_.formName;
    naploSzoveg_ = leiras_.belepesNaplo;
    NaploIras();
}

void BizonylatLista::NaploIras()
{
    engine::Recordset* naplo = RegisztData.recordset();
    if (!Module1::NaploIras(naplo, naploSzoveg_, true, leiras_.formName, leiras_.cimke))
        return;
    ui::dbQuiet([naplo] { naplo->moveLast(); });   // the log row is written; only the grid's place is left
}

void BizonylatLista::Text1_Change()
{
    const QString text = Text1.text().trimmed();
    if (text.isEmpty() || text == QLatin1String("*"))
        return;
    // The typed text is read as a number; a text that is no number finds no document.
    const Value szam = Module1::NullSzam(text);
    if (!szam.isEmpty() && szam.asDouble() == 0)
        return;
    if (!NyelvData.isOpen())
        return;
    dialogs().setPointer(ui::Pointer::Hourglass);
    engine::Recordset& rs = NyelvData.rs();
    // A row that cannot be found or left: the list stays where it is.
    ui::dbQuiet([&] {
        // Only a whole number can be a document number (the engine would round 1,5 to 2).
        const double d = szam.asDouble();
        bool found = false;
        if (!szam.isEmpty() && d == std::floor(d))
            found = rs.findFirst({{QStringLiteral("Sorszám"), engine::Compare::Equal, szam}});
        if (found)
            mentettSor_ = rs.bookmark();
        else
            mentettSorFelvetele();
    });
    dialogs().setPointer(ui::Pointer::Arrow);
}

// Makes the saved row current again; a saved row that is gone is passed over.
void BizonylatLista::mentettSorFelvetele()
{
    if (!mentettSor_.valid())
        return;
    ui::dbQuiet([this] { NyelvData.rs().setBookmark(mentettSor_); });   // a saved row that is gone is passed over
}

void BizonylatLista::Nyomtat_Click()
{
    dialogs().setPointer(ui::Pointer::Hourglass);
    if (NyelvData.isOpen() && NyelvData.rs().hasCurrent())
        mentettSor_ = NyelvData.rs().bookmark();
    const Value szam = Module1::NullSzam(Label2.text());
    NyelvData.setRecordSource(QStringLiteral("select * from %1 where Sorszám = ? order by Azonosító").arg(leiras_.sorozat.documentTable),
                              {szam.isEmpty() ? Value::null() : szam});
    NyelvData.refresh();
    if (NyelvData.recordCount() > 0) {
        ui::dbQuiet([this] { NyelvData.rs().moveFirst(); });   // no first row: the page shows unfilled
        BizNyomLap& lap = leiras_.lap();
        lap.BizNyomEgy(this, [&] { lap.BizNyomKitolt(NyelvData.rs()); });
        naploSzoveg_ = leiras_.masolatNaplo;
        NaploIras();
    }
    // An empty selection brings the list back too, so that the grid is never left empty.
    listaVisszaallitasa();
    dialogs().setPointer(ui::Pointer::Arrow);
}

void BizonylatLista::NapiOsszes_Click()
{
    dialogs().setPointer(ui::Pointer::Hourglass);
    if (NyelvData.isOpen() && NyelvData.rs().hasCurrent())
        mentettSor_ = NyelvData.rs().bookmark();
    // The partner name and the day go in as values: a name with an apostrophe works, and the
    // day takes the documents made on it at whatever time of day.
    const QString nev = Funcs::NullSzovegText(Value(Label3.text()));
    const QDate nap = DTPicker1.dateOrToday();
    NyelvData.setRecordSource(
        QStringLiteral("select * from %1 where [%2] = ? and Dátum >= ? and Dátum < ? order by Azonosító")
            .arg(leiras_.sorozat.documentTable, leiras_.sorozat.partnerColumns[0]),
        {Value(nev), Value(nap), Value(nap.addDays(1))});
    NyelvData.refresh();
    if (NyelvData.recordCount() > 0) {
        BizNyomSorozat();
        naploSzoveg_ = leiras_.napiNaplo;
        NaploIras();
    }
    listaVisszaallitasa();
    dialogs().setPointer(ui::Pointer::Arrow);
}

// One page per document of the present selection, until the last or until "Mégse".
void BizonylatLista::BizNyomSorozat()
{
    if (!NyelvData.isOpen() || NyelvData.recordCount() == 0)
        return;
    // A row that cannot be read ends the series without a message.
    leiras_.lap().BizNyomSorozat(this, NyelvData.rs());
}

// After a print the whole list comes back, in the order the documents were made, on the row
// that was current when the print began.
void BizonylatLista::listaVisszaallitasa()
{
    NyelvData.setRecordSource(QStringLiteral("select * from %1 order by Azonosító").arg(leiras_.sorozat.documentTable));
    NyelvData.refresh();
    if (NyelvData.recordCount() == 0)
        return;
    // The row that was current is gone: a beep, and the list stands on its last row.
    if (!ui::dbQuiet([this] { NyelvData.rs().setBookmark(mentettSor_); })) {
        dialogs().beep();
        ui::dbQuiet([this] { NyelvData.rs().moveLast(); });   // the list is back; where it stands is secondary
    }
}

void BizonylatLista::Segedlet_Click()
{
    Module1::SegedletKulcs = leiras_.formName;
    if (ui::FormBase* segedlet = ui::Ablakok::window(QStringLiteral("HelpFormX")))
        segedlet->showModal();
}

void BizonylatLista::Kilepes_Click()
{
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&NyelvData, &RegisztData}))
        return;
    SetQui(0);
    unload();
}

#include "BevetbizonylatFormX.h"

#include "BevBizNyomFormX.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Naplo.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <cmath>

using engine::DbError;
using engine::Value;
using ui::dialogs;

BevetbizonylatFormX::BevetbizonylatFormX()
    : FormBase(QStringLiteral("BevetbizonylatFormX"))
{
    setWindowTitle(QStringLiteral("Bevételi bizonylatok módosítása - Palmorin - Velquarin"));
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSizeTwips(18000, 10500);

    QMenu* nyomtatas = menuBar()->addMenu(QStringLiteral("&Nyomtatás"));
    Nyomtat = nyomtatas->addAction(QStringLiteral("Kijelölt adatsor"));
    nyomtatas->addSeparator();
    NapiEladoOsszes = nyomtatas->addAction(QStringLiteral("Eladó összes napi bizonylata"));
    Segedlet = menuBar()->addAction(QStringLiteral("&Segédlet"));
    Kilepes = menuBar()->addAction(QStringLiteral("&Kilépés"));
    connect(Nyomtat, &QAction::triggered, this, &BevetbizonylatFormX::Nyomtat_Click);
    connect(NapiEladoOsszes, &QAction::triggered, this, &BevetbizonylatFormX::NapiEladoOsszes_Click);
    connect(Segedlet, &QAction::triggered, this, &BevetbizonylatFormX::Segedlet_Click);
    connect(Kilepes, &QAction::triggered, this, &BevetbizonylatFormX::Kilepes_Click);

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
    connect(&Text1, &ui::TextBox::changed, this, &BevetbizonylatFormX::Text1_Change);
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
    const struct {
        const char* field;
        const char* caption;
    } oszlopok[] = {{"Azonosító", "Azonosító"},
                    {"Sorszám", "Sorszám"},
                    {"Dátum", "Dátum"},
                    {"BevétDátum", "Bevétel dátuma"},
                    {"EladóNeve", "Eladó neve"},
                    {"EladóIrszám", "Eladó ir.szám"},
                    {"EladóSzékhely", "Eladó székhelye"},
                    {"EladóCím", "Eladó címe"},
                    {"EladóAdószám", "Eladó adószáma"},
                    {"Megnevezés", "Megnevezés"},
                    {"Árukód", "Árukód"},
                    {"Cikkszám", "Cikkszám"},
                    {"Mennyiség", "Mennyiség"},
                    {"MennyEgység", "Menny.egység"},
                    {"BeszerzésiNettóÁr", "Beszerzési nettó ár"},
                    {"ÖsszesenNettóÁr", "Összesen nettó ár"},
                    {"Devizanem", "Devizanem"},
                    {"ÁFA", "ÁFA %"},
                    {"BruttóÁr", "Bruttó ár"},
                    {"BruttóÖsszesen", "Bruttó ár összesen"},
                    {"Bevételezte", "Bevételezte"}};
    std::vector<ui::GridColumn> columns;
    for (const auto& o : oszlopok)
        columns.push_back({QString::fromUtf8(o.field), QString::fromUtf8(o.caption), 0, true});
    DBGrid1.setColumns(columns);
    // The grid only shows the documents; a header click sorts them (the grid's own header sort).

    useQuitFlag([this] { Kilepes_Click(); });
}

BevetbizonylatFormX& BevetbizonylatFormX::instance()
{
    return ui::Forms::get<BevetbizonylatFormX>();
}

void BevetbizonylatFormX::Form_Load()
{
    mentettSor_ = {};
    naploSzoveg_.clear();
}

void BevetbizonylatFormX::Form_Activate()
{
    Module1::HivoForm = QStringLiteral("BevetbizonylatFormX");
    naploSzoveg_ = QStringLiteral("Bevételi bizonylatok belépés");
    NaploIras();
}

void BevetbizonylatFormX::NaploIras()
{
    engine::Recordset* naplo = RegisztData.recordset();
    if (!Module1::NaploIras(naplo, naploSzoveg_, true, QStringLiteral("BevetbizonylatFormX"), QStringLiteral("VixRaktW")))
        return;
    try {
        naplo->moveLast();
    } catch (const DbError&) {
    }
}

void BevetbizonylatFormX::Text1_Change()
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
    try {
        // Only a whole number can be a document number (the engine would round 1,5 to 2).
        const double d = szam.asDouble();
        bool found = false;
        if (!szam.isEmpty() && d == std::floor(d))
            found = rs.findFirst({{QStringLiteral("Sorszám"), engine::Compare::Equal, szam}});
        if (found)
            mentettSor_ = rs.bookmark();
        else
            mentettSorFelvetele();
    } catch (const DbError&) {
        // A row that cannot be found or left: the list stays where it is.
    }
    dialogs().setPointer(ui::Pointer::Arrow);
}

// Makes the saved row current again; a saved row that is gone is passed over.
void BevetbizonylatFormX::mentettSorFelvetele()
{
    if (!mentettSor_.valid())
        return;
    try {
        NyelvData.rs().setBookmark(mentettSor_);
    } catch (const DbError&) {
    }
}

void BevetbizonylatFormX::Nyomtat_Click()
{
    dialogs().setPointer(ui::Pointer::Hourglass);
    if (NyelvData.isOpen() && NyelvData.rs().hasCurrent())
        mentettSor_ = NyelvData.rs().bookmark();
    const Value szam = Module1::NullSzam(Label2.text());
    NyelvData.setRecordSource(QStringLiteral("select * from BeveteliBizonylat where Sorszám = ? order by Azonosító"),
                              {szam.isEmpty() ? Value::null() : szam});
    NyelvData.refresh();
    if (NyelvData.recordCount() > 0) {
        try {
            NyelvData.rs().moveFirst();
        } catch (const DbError&) {
        }
        BevBizNyomFormX& lap = BevBizNyomFormX::instance();
        lap.BizNyomTorol();
        lap.BizNyomKitolt(NyelvData.rs());
        lap.showModal(this);
        naploSzoveg_ = QStringLiteral("Bevételi bizonylat másolat nyomtatása");
        NaploIras();
    }
    // An empty selection brings the list back too, so that the grid is never left empty.
    listaVisszaallitasa();
    dialogs().setPointer(ui::Pointer::Arrow);
}

void BevetbizonylatFormX::NapiEladoOsszes_Click()
{
    dialogs().setPointer(ui::Pointer::Hourglass);
    if (NyelvData.isOpen() && NyelvData.rs().hasCurrent())
        mentettSor_ = NyelvData.rs().bookmark();
    // The supplier name and the day go in as values: a name with an apostrophe works, and the
    // day takes the documents made on it at whatever time of day.
    const QString nev = Funcs::NullSzovegText(Value(Label3.text()));
    const QDate nap = DTPicker1.date();
    NyelvData.setRecordSource(
        QStringLiteral("select * from BeveteliBizonylat where EladóNeve = ? and Dátum >= ? and Dátum < ? order by Azonosító"),
        {Value(nev), Value(nap), Value(nap.addDays(1))});
    NyelvData.refresh();
    if (NyelvData.recordCount() > 0) {
        BizNyomSorozat();
        naploSzoveg_ = QStringLiteral("Bevételi bizonylat(ok) nyomtatása");
        NaploIras();
    }
    listaVisszaallitasa();
    dialogs().setPointer(ui::Pointer::Arrow);
}

// One page per document of the present selection, until the last or until "Mégse".
void BevetbizonylatFormX::BizNyomSorozat()
{
    if (!NyelvData.isOpen() || NyelvData.recordCount() == 0)
        return;
    engine::Recordset& rs = NyelvData.rs();
    try {
        rs.moveFirst();
        while (!rs.eof()) {
            BevBizNyomFormX& lap = BevBizNyomFormX::instance();
            lap.BizNyomTorol();
            lap.BizNyomKitolt(rs);
            lap.showModal(this);
            if (Module1::NyomtatasMegszakitva == 1)
                break;
            rs.moveNext();
        }
    } catch (const DbError&) {
        // A row that cannot be read ends the series.
    }
}

// After a print the whole list comes back, in the order the documents were made, on the row
// that was current when the print began.
void BevetbizonylatFormX::listaVisszaallitasa()
{
    NyelvData.setRecordSource(QStringLiteral("select * from BeveteliBizonylat order by Azonosító"));
    NyelvData.refresh();
    if (NyelvData.recordCount() == 0)
        return;
    try {
        NyelvData.rs().setBookmark(mentettSor_);
    } catch (const DbError&) {
        dialogs().beep();
        try {
            NyelvData.rs().moveLast();
        } catch (const DbError&) {
        }
    }
}

void BevetbizonylatFormX::Segedlet_Click()
{
    Module1::SegedletKulcs = QStringLiteral("BevetbizonylatFormX");
    if (SegedletMegnyitas)
        SegedletMegnyitas();
}

void BevetbizonylatFormX::Kilepes_Click()
{
    SetQui(0);
    NyelvData.closeRecordset();
    RegisztData.closeRecordset();
    unload();
}

/*
 * Builds and runs the operator-data window for the active warehouse: bound boxes, combos and a
 * date picker laid out in twips over the single operator row of Betarol, with Regisztrálás giving
 * the log database. Form_Activate re-reads the row, adds one if the table is empty, and refills
 * the Fajta list while keeping its text. Edits take the row lock through SorSzerkesztes and give
 * it back through SzerkesztesElengedese when a save fails. Only KilépGomb_Click saves with a log
 * row, writing both in one transaction. Megse_Click, and a close request from the window system,
 * cancel instead.
 */
#include "UzemeltetokForm.h"

#include "Database.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Naplo.h"

#include <QDir>
#include <QGroupBox>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

using engine::DbError;
using engine::Value;

namespace {

// Twips for the left column (label left, field left, field width) and the same three for the right
// column.
constexpr int BalCimke = 120, BalMezo = 3100, BalSzeles = 3000, JobbCimke = 6400, JobbMezo = 9800, JobbSzeles = 2950;

// Makes a label parented to the window. It sits 30 below the given top and is 255 high, so it
// lines up with a 300-high box at that top. Many callers ignore the returned pointer.
ui::Label* cimke(QWidget* ablak, const QString& szoveg, int left, int top, int width = 2900)
{
    auto* l = new ui::Label(ablak, szoveg);
    ui::place(l, left, top + 30, width, 255);
    return l;
}

// The leading number of a text, as the guarantee box is read: "1500" is 1500, "-1" is -1,
// "-" and "" are 0.
double vezetoSzam(const QString& text)
{
    // Optional spaces and sign, then digits with an optional fraction, or a fraction alone.
    // Trailing text is ignored, so "12abc" reads as 12 and "1.5" as 1.5.
    static const QRegularExpression szam(QStringLiteral("^\\s*([-+]?(\\d+(\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = szam.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

} // namespace

UzemeltetokForm::UzemeltetokForm()
    : FormBase(QStringLiteral("UzemeltetokForm"))
{
    setWindowTitle(QString::fromUtf8("Kijelölt raktárat üzemeltető adatai - Palmorin"));
    setClientSizeTwips(12900, 8400);
    setControlBox(false);

    // Both data controls work out of sight; the row is seen only through its bound boxes.
    Betarol.hide();
    Regisztrálás.hide();

    // Head row: the active warehouse and its kind.
    Label4 = cimke(this, QString::fromUtf8("Aktív raktár:"), BalCimke, 120, 1200);
    // Shows the current directory; Form_Load and Form_Activate set its text.
    Label5 = new ui::Label(this);
    ui::place(Label5, 1350, 150, 4500, 255);
    cimke(this, QString::fromUtf8("Raktár fajta:"), JobbCimke, 120, 3300);
    ui::place(&Fajta, JobbMezo, 120, JobbSzeles, 315);

    // The firm.
    auto* nevCimke = cimke(this, QString::fromUtf8("Üzemeltető neve:"), BalCimke, 600);
    ui::place(&Text2, BalMezo, 600, 6650, 300);
    Text2.setMaxLength(50);
    // The name is shown but cannot be typed here.
    Text2.setEnabled(false);
    ui::setBackColor(&Text2, ui::vbColor(0xFFFFC0));
    ui::setBackColor(nevCimke, ui::vbColor(0xFFFFC0));
    nevCimke->setAutoFillBackground(true);
    nevCimke->setAutoSize(true);

    cimke(this, QString::fromUtf8("Postai irányítószám:"), BalCimke, 990);
    ui::place(&Text3, BalMezo, 990, 900, 300);
    Text3.setMaxLength(7);
    Text3.setAlignment(Qt::AlignCenter);
    Text3.setKeyFilter(ui::KeyFilter::digits());

    auto* adoCimke = cimke(this, QString::fromUtf8("Adószám:"), BalCimke, 1380);
    ui::place(&Text6, BalMezo, 1380, BalSzeles, 300);
    Text6.setMaxLength(15);
    Text6.setKeyFilter(ui::KeyFilter::digits());
    ui::setBackColor(&Text6, ui::vbColor(0xFFFFC0));
    ui::setBackColor(adoCimke, ui::vbColor(0xFFFFC0));
    adoCimke->setAutoFillBackground(true);
    adoCimke->setAutoSize(true);
    cimke(this, QString::fromUtf8("Székhely:"), JobbCimke, 1380, 3300);
    ui::place(&Text4, JobbMezo, 1380, JobbSzeles, 300);
    Text4.setMaxLength(40);

    cimke(this, QString::fromUtf8("Banki számlaszám:"), BalCimke, 1770);
    ui::place(&Text7, BalMezo, 1770, BalSzeles, 300);
    Text7.setMaxLength(25);
    Text7.setKeyFilter(ui::KeyFilter::digits());
    cimke(this, QString::fromUtf8("Cím:"), JobbCimke, 1770, 3300);
    ui::place(&Text5, JobbMezo, 1770, JobbSzeles, 300);
    Text5.setMaxLength(40);

    cimke(this, QString::fromUtf8("EU adószám:"), BalCimke, 2160);
    ui::place(&Text20, BalMezo, 2160, BalSzeles, 300);
    Text20.setMaxLength(15);

    // The customs permit.
    cimke(this, QString::fromUtf8("Raktári engedély száma (44/2):"), BalCimke, 2640);
    ui::place(&Text8, BalMezo, 2640, BalSzeles, 300);
    Text8.setMaxLength(20);
    // Reveals the date picker for the permit's validity, set to today.
    Command1 = new QPushButton(QString::fromUtf8("Raktárengedély érvényességi idejének módosítása"), client());
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::place(Command1, JobbCimke, 2610, 6350, 360);
    connect(Command1, &QPushButton::clicked, this, &UzemeltetokForm::Command1_Click);

    ui::place(&Label1, BalMezo, 3060, 2700, 255);
    ui::place(&DTPicker1, BalMezo, 3360, 1900, 315);
    // The range runs from PickerMin to PickerMax. The picker stays hidden until Command1 is
    // clicked.
    DTPicker1.setDateRange(PickerMin(), PickerMax());
    DTPicker1.hide();

    cimke(this, QString::fromUtf8("Engedélyező Vámhivatal:"), BalCimke, 3780);
    ui::place(&Text9, BalMezo, 3780, 4500, 300);
    Text9.setMaxLength(30);

    cimke(this, QString::fromUtf8("Üzemeltetési forma:"), BalCimke, 4170);
    ui::place(&Combo1, BalMezo, 4170, BalSzeles, 315);
    Combo1.addItem(QString::fromUtf8("normál"), 0);
    Combo1.addItem(QString::fromUtf8("egyszerűsített"), 1);
    connect(&Combo1, &ui::ComboBox::clicked, this, &UzemeltetokForm::Combo1_Click);
    // Combo2 and Label3 share the space right of Combo1; Combo1_Click shows one and hides the
    // other.
    ui::place(&Combo2, JobbCimke, 4170, JobbMezo - JobbCimke - 100, 315);
    Combo2.addItem(QString(), 0);
    Combo2.addItem(QString::fromUtf8("hiányos"), 1);
    Combo2.addItem(QString::fromUtf8("helyettesítő"), 2);
    Combo2.addItem(QString::fromUtf8("helyi"), 3);
    Combo2.hide();
    ui::place(&Label3, JobbCimke, 4200, JobbMezo - JobbCimke - 100, 255);

    cimke(this, QString::fromUtf8("Letett garancia összege:"), BalCimke, 4560);
    ui::place(&Text1, BalMezo, 4560, 1300, 300);
    Text1.setMaxLength(9);
    Text1.setToolTip(QString::fromUtf8("Adjon -1 -et, ha garancia nélküli raktárat használ!"));
    // The key filter lets digits and the minus sign through; the key press below and the validator
    // then decide where a minus may go.
    Text1.setKeyFilter(ui::KeyFilter::digitsMinus());
    // The minus sign only in front: "12-5" would be read back as 12.
    Text1.setKeyPress([this](int& key) {
        if (key != '-')
            return;
        // The text is built as it would look after the key. With "12" and the cursor at the end,
        // "-" gives "12-", which does not start with a minus, so the key is dropped. At the start
        // it gives "-12" and passes; a second minus fails the count.
        QString t = Text1.text();
        const int from = Text1.hasSelectedText() ? Text1.selectionStart() : Text1.cursorPosition();
        t.replace(from, Text1.selectedText().size(), QStringLiteral("-"));
        if (!t.startsWith(u'-') || t.count(u'-') > 1) {
            ui::dialogs().beep();
            key = 0;
        }
    });
    // Applies the same shape to text that arrives without a key press, such as a paste: at most
    // one leading minus, then digits.
    Text1.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), &Text1));
    connect(&Text1, &ui::TextBox::changed, this, &UzemeltetokForm::Text1_Change);
    Label8 = new ui::Label(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    // Sits right of the guarantee box and shows its amount, filled by Text1_Change.
    ui::place(Label8, BalMezo + 1400, 4590, 1400, 255);
    cimke(this, QString::fromUtf8("Azonosító:"), JobbCimke, 4560, 3300);
    ui::place(&Text10, JobbMezo, 4560, JobbSzeles, 300);
    Text10.setMaxLength(30);

    cimke(this, QString::fromUtf8("Bejelentő személyes kódja:"), BalCimke, 4950);
    ui::place(&Text15, BalMezo, 4950, 1900, 300);
    Text15.setMaxLength(12);
    cimke(this, QString::fromUtf8("Nyt.sorszáma (NEPI-9):"), JobbCimke, 4950, 3300);
    ui::place(&Text11, JobbMezo, 4950, JobbSzeles, 300);
    Text11.setMaxLength(30);

    cimke(this, QString::fromUtf8("Halasztott engedély száma (48):"), JobbCimke, 5340, 3400);
    ui::place(&Text17, JobbMezo, 5340, JobbSzeles, 300);
    Text17.setMaxLength(20);
    cimke(this, QString::fromUtf8("EV49:"), JobbCimke, 5730, 3300);
    ui::place(&Text18, JobbMezo, 5730, JobbSzeles, 300);
    Text18.setMaxLength(30);
    cimke(this, QString::fromUtf8("Engedélyezett exportőri engedély:"), JobbCimke, 6120, 3450);
    ui::place(&Text19, JobbMezo, 6120, JobbSzeles, 300);
    Text19.setMaxLength(15);

    // Active processing: offered, not stored.
    Frame1 = new QGroupBox(QString::fromUtf8("Aktív feldolgozás esetén eljárás:"), client());
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::place(Frame1, BalCimke, 5400, 5600, 1020);
    Combo3 = new ui::ComboBox(Frame1);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    ui::place(Combo3, 240, 450, 3600, 315);
    // The first entry is blank.
    Combo3->addItems({QString(), QString::fromUtf8("vámfelfüggesztéses"), QString::fromUtf8("vámvisszatérítéses")});

    // Telephones.
    cimke(this, QString::fromUtf8("Telefonszám:"), BalCimke, 6720, 1300);
    ui::place(&Text12, 1450, 6720, 2200, 300);
    cimke(this, QString::fromUtf8("FAX:"), 3900, 6720, 600);
    ui::place(&Text13, 4500, 6720, 2200, 300);
    cimke(this, QString::fromUtf8("Mobil:"), 6950, 6720, 800);
    ui::place(&Text14, 7750, 6720, 2200, 300);
    // Phone, fax and mobile each take up to 15 digits.
    for (ui::BoundText* t : {&Text12, &Text13, &Text14}) {
        t->setMaxLength(15);
        t->setKeyFilter(ui::KeyFilter::digits());
    }

    // Bottom row.
    cimke(this, QString::fromUtf8("MerovanCustomsH Igen/Nem:"), BalCimke, 7620, 3000);
    ui::place(&Text16, 3200, 7620, 450, 300);
    // A single character, disabled in Form_Load and uppercased on save.
    Text16.setMaxLength(1);
    Text16.setAlignment(Qt::AlignCenter);
    Megse = new QPushButton(QString::fromUtf8("Mégse"), client());
    Megse->setObjectName(QStringLiteral("Megse"));
    ui::place(Megse, 11100, 7560, 1650, 420);
    connect(Megse, &QPushButton::clicked, this, &UzemeltetokForm::Megse_Click);
    // Mégse answers both the default and the cancel key, so neither key saves; saving is only in
    // the menu.
    setDefaultButton(Megse);
    setCancelButton(Megse);

    // Menu bar.
    QMenu* AdatMUz = menuBar()->addMenu(QString::fromUtf8("&Adatműveletek"));
    AdatMUz->setObjectName(QStringLiteral("AdatMUz"));
    // The only command that saves.
    KilépGomb = AdatMUz->addAction(QString::fromUtf8("Mentés-Kilépés"));
    KilépGomb->setObjectName(QString::fromUtf8("KilépGomb"));
    connect(KilépGomb, &QAction::triggered, this, &UzemeltetokForm::KilépGomb_Click);
    Rejtes = menuBar()->addAction(QString::fromUtf8("&Rejtés"));
    Rejtes->setObjectName(QStringLiteral("Rejtes"));
    connect(Rejtes, &QAction::triggered, this, &UzemeltetokForm::Rejtes_Click);

    const struct {
        QWidget* w;
        const char* name;
    } names[] = {{&Fajta, "Fajta"},     {&Text1, "Text1"},   {&Text2, "Text2"},       {&Text3, "Text3"},
                 {&Text4, "Text4"},     {&Text5, "Text5"},   {&Text6, "Text6"},       {&Text7, "Text7"},
                 {&Text8, "Text8"},     {&Text9, "Text9"},   {&Text10, "Text10"},     {&Text11, "Text11"},
                 {&Text12, "Text12"},   {&Text13, "Text13"}, {&Text14, "Text14"},     {&Text15, "Text15"},
                 {&Text16, "Text16"},   {&Text17, "Text17"}, {&Text18, "Text18"},     {&Text19, "Text19"},
                 {&Text20, "Text20"},   {&Label1, "Label1"}, {&DTPicker1, "DTPicker1"}, {&Combo1, "Combo1"},
                 {&Combo2, "Combo2"},   {&Label3, "Label3"}, {Label5, "Label5"}};
    for (const auto& n : names)
        n.w->setObjectName(QString::fromLatin1(n.name));
    Betarol.setObjectName(QStringLiteral("Betarol"));
    Regisztrálás.setObjectName(QString::fromUtf8("Regisztrálás"));
}

UzemeltetokForm& UzemeltetokForm::instance()
{
    return ui::Forms::get<UzemeltetokForm>();
}

QDate UzemeltetokForm::PickerMin()
{
    return QDate(2000, 1, 1);
}

QDate UzemeltetokForm::PickerMax()
{
    // A permit runs for years ahead: the range reaches twenty years past today.
    return std::max(QDate(2020, 12, 31), QDate(QDate::currentDate().year() + 20, 12, 31));
}

void UzemeltetokForm::Form_Load()
{
    // Shown but not typable.
    Text16.setEnabled(false);
    Label5->setText(QDir::toNativeSeparators(QDir::currentPath()));
    DTPicker1.hide();
    // Fills Label8 from whatever Text1 holds at load.
    Text1_Change();
    ui::dialogs().setPointer(ui::Pointer::Arrow);
}

void UzemeltetokForm::Form_Activate()
{
    Label5->setText(QDir::toNativeSeparators(QDir::currentPath()));
    // The row is read again; nothing typed so far is saved on the way (that goes only with its
    // log row).
    Betarol.updateControls();
    Betarol.refresh();
    if (Betarol.isOpen() && Betarol.recordCount() == 0) {
        // No operator record yet: the window opens on a new one, stored by the first save.
        ui::dbStep([this] { Betarol.addNew(); }, ui::reportedBy(Betarol));
    }
    // The kind is kept as text and the list is rebuilt. The text is put back: a text not in the
    // list gives index -1 and still shows in the edit field. Blocking signals keeps the rebuild
    // from firing change handlers.
    const QString fajta = Fajta.currentText();
    {
        const QSignalBlocker block(&Fajta);
        Fajta.clear();
        Fajta.addItems({QString::fromUtf8("vámszabadterület"), QString::fromUtf8("magánvámraktár"),
                        QString::fromUtf8("közvámraktár")});
        const int i = Fajta.findText(fajta, Qt::MatchExactly);
        Fajta.setCurrentIndex(i);
        Fajta.setEditText(fajta);
    }
    ui::dialogs().setPointer(ui::Pointer::Arrow);
}

void UzemeltetokForm::Form_QueryUnload(bool& cancel, ui::UnloadMode mode)
{
    // The window has no close box; a close request from the window system counts as "Mégse",
    // so that nothing is saved without its log row.
    if (mode == ui::UnloadMode::Frame) {
        cancel = true;
        Megse_Click();
    }
}

void UzemeltetokForm::Text1_Change()
{
    double d = 0;
    const QString t = Text1.text();
    // A text that parseNumber accepts shows as currency in the current locale; anything else is
    // shown as typed.
    Label8->setText(ui::parseNumber(t, d) ? QLocale().toCurrencyString(d) : t);
}

void UzemeltetokForm::Command1_Click()
{
    DTPicker1.setVisible(true);
    DTPicker1.setDate(QDate::currentDate());
    // Written by the next save even when the stored date is empty.
    DTPicker1.setDataChanged(true);
}

void UzemeltetokForm::Rejtes_Click()
{
    // Only minimizes; nothing typed is lost or saved.
    showMinimized();
}

// Starts an edit of the operator row unless one is in progress (a new row is being added).
bool UzemeltetokForm::SorSzerkesztes()
{
    if (!Betarol.isOpen())
        return false;
    engine::Recordset& rs = Betarol.rs();
    // An edit or add already under way is reused, not restarted.
    if (rs.editMode() != engine::EditMode::None)
        return true;
    return ui::dbQuiet([&rs] { rs.edit(); });   // the callers tell a row that cannot be edited
}

// Gives back the row lock of an edit that could not be saved; what the window shows stays.
void UzemeltetokForm::SzerkesztesElengedese()
{
    // Only an Edit is cancelled. A new row being added stays pending, so a failed first save does
    // not drop it.
    if (Betarol.isOpen() && Betarol.rs().editMode() == engine::EditMode::Edit)
        Betarol.rs().cancelUpdate();
}

void UzemeltetokForm::Combo1_Click()
{
    // Combo2 or Label3 is switched even when the lock then fails.
    const bool egyszerusitett = Combo1.currentText() == QString::fromUtf8("egyszerűsített");
    Combo2.setVisible(egyszerusitett);
    Label3.setVisible(!egyszerusitett);
    if (!SorSzerkesztes()) {
        ui::dialogs().beep();
        ui::dialogs().message(QString::fromUtf8("Az adat jelenleg zárolt! Próbálja újra!"),
                              egyszerusitett ? QString::fromUtf8("FIGYELEM! Adatzárolás (lock)!")
                                             : QString::fromUtf8("FIGYELEM!Adatzárolás (lock)!"),
                              ui::Icon::Exclamation);
        return;
    }
    if (!ui::dbStep(
            [&] {
                if (!egyszerusitett) {
                    // Leaving the simplified form blanks UFegysz with a single space.
                    Betarol.rs().setValue(QStringLiteral("UFegysz"), Value(QStringLiteral(" ")));
                    Combo2.setDataChanged(false);   // the blank, not an entry picked earlier
                }
                // This save writes the operator row at once, outside the transaction of
                // KilépGomb_Click.
                Betarol.update();
            },
            {.text = QString::fromUtf8("A rekord még nem menthető! Próbálja újra!"),
             .title = QString::fromUtf8("FIGYELEM! (Üzemeltető)"),
             .arrow = false,
             .undo = [this] { SzerkesztesElengedese(); }}))
        return;
    // Redraws so the switched Combo2 and Label3 show at once.
    repaint();
}

void UzemeltetokForm::KilépGomb_Click()
{
    // lepes is moved on before each step, so the report names the step that threw; a failure
    // before the first move counts as the log step.
    enum class Lepes { Naplo, Szerkesztes, Mentes };
    Lepes lepes = Lepes::Naplo;
    // A refusal names the step it stopped at; the row lock goes back first.
    const ui::Refusal megallt{.arrow = false, .undo = [this] { SzerkesztesElengedese(); }, .report = [&](const DbError&) {
        switch (lepes) {
        case Lepes::Naplo:
            ui::dialogs().message(QString::fromUtf8("A rekord még nem menthető! Próbálja újra!"),
                                  QString::fromUtf8("FIGYELEM! (Napló)"), ui::Icon::Exclamation);
            break;
        case Lepes::Szerkesztes:
            ui::dialogs().message(QString::fromUtf8("Az adat zárolt, jelenleg nem szerkeszthető!"),
                                  QString::fromUtf8("FIGYELEM! Hálózati adatzárolás (5)! Próbálja újra!"),
                                  ui::Icon::Exclamation);
            break;
        case Lepes::Mentes:
            ui::dialogs().message(QString::fromUtf8("A rekord még nem menthető! Próbálja újra!"),
                                  QString::fromUtf8("FIGYELEM! (Üzemeltető)"), ui::Icon::Exclamation);
            break;
        }
    }};
    const bool mentve = ui::dbStep([&] {
        // The log row and the operator row are stored in one transaction of betarol.mdb with
        // regiszt.mdb attached: either both are saved or neither.
        const QString naploFajl = Regisztrálás.isOpen() ? Regisztrálás.database()->path() : QString();
        // With no log database or a closed operator control, nothing is written and the refusal is
        // reported as the log step.
        if (naploFajl.isEmpty() || !Betarol.isOpen())
            throw DbError(engine::ErrorKind::CannotSave, QString::fromUtf8("A napló nem írható."));
        const std::shared_ptr<engine::Database> adatok = Betarol.database();
        // The log file is attached before the transaction opens, so both writes can go through the
        // one database.
        adatok->attach(naploFajl);
        adatok->transaction([&] {
            // The log row comes first; if it fails, the operator row is not touched.
            Module1::NaploIras(*adatok, naploFajl, QString::fromUtf8("Raktárat üzemeltető adatai módosítás"), true);

            lepes = Lepes::Szerkesztes;
            // A guarantee that reads as zero, such as "", "-" or "0", is written back as "0"; "-1"
            // reads as -1 and is kept.
            if (vezetoSzam(Text1.text()) == 0)
                Text1.setText(QStringLiteral("0"));
            if (!SorSzerkesztes())
                throw DbError(engine::ErrorKind::Locked, QString::fromUtf8("Az adat zárolt."));

            lepes = Lepes::Mentes;
            // Stores the leading number, so "1500" stores 1500 and "-1" stores -1.
            Betarol.rs().setValue(QStringLiteral("Garanciakeret"), Value(vezetoSzam(Text1.text())));
            // Uppercased just before the update, so what the update takes from the box is in
            // capitals.
            Text16.setText(Text16.text().toUpper());
            Betarol.update();
        });
    }, megallt);
    // On failure the window stays open; megallt has already given the row lock back.
    if (!mentve)
        return;
    // The window closes whatever the re-read gives.
    ui::dbQuiet([this] {
        // The saved row is read back and made current before the controls close.
        Betarol.rs().requery();
        Betarol.rs().moveFirst();
    });
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&Regisztrálás, &Betarol}))
        return;
    unload();
}

void UzemeltetokForm::Megse_Click()
{
    if (Betarol.isOpen()) {
        engine::Recordset& rs = Betarol.rs();
        // Only a test of the lock: another workstation editing the row keeps the window open.
        if (rs.editMode() == engine::EditMode::None && rs.hasCurrent()) {
            if (!ui::dbStep([&rs] { rs.edit(); },
                            {.text = QString::fromUtf8("Az adat jelenleg zárolt! Próbálja újra!"),
                             .title = QString::fromUtf8("FIGYELEM! Adatzárolás (lock)!"),
                             .icon = ui::Icon::Exclamation,
                             .arrow = false}))
                return;
        }
        // Whatever edit or add is pending is cancelled before closing.
        Betarol.cancelUpdate();
    }
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&Betarol, &Regisztrálás}))
        return;
    unload();
}

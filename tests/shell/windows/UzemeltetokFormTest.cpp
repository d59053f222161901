// The operator window: the one row of Bettorzs with its log row, the form of operation saved at
// once, cancelling, refusals, key filters.
#include "ShellTest.h"
#include "EngineTestAccess.h"

#include "Schema.h"
#include "UzemeltetokForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

using engine::Value;
using engine::test_hooks::Operation;

namespace {

// Fixture for the operator window: the Bettorzs row holds seat Budapest, kind magánvámraktár, form
// normál, UFegysz a single space, guarantee 250000 and MerovanH lower-case i; tests compare
// against these values after a cancel or a refused step.
class UzemeltetokFormTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The update has no where clause, so it rewrites every Bettorzs row that exists; the test
        // that deletes the row starts from none.
        futtat("betarol.mdb",
               "update Bettorzs set UzNev = ?, UzSzekhely = ?, RaktarFajta = ?, UzemForma = ?, UFegysz = ?, "
               "Garanciakeret = ?, MerovanH = ?",
               {Value(QString::fromUtf8("Őrbottyáni Lift Kft.")), Value("Budapest"), Value(QString::fromUtf8("magánvámraktár")),
                Value(QString::fromUtf8("normál")), Value(" "), Value(250000.0), Value("i")});
    }
    UzemeltetokForm& nyit()
    {
        UzemeltetokForm& f = UzemeltetokForm::instance();
        f.showModal();   // the double leaves it open for the test
        EXPECT_TRUE(f.isVisible());
        return f;
    }
    // The column name is put into the SQL text with arg, so only fixed column names are passed in.
    static Value mezo(const char* nev) { return ertek("betarol.mdb", QStringLiteral("select %1 from Bettorzs").arg(nev)); }
    // Counts Regisztrálás rows; a stored save is expected to add exactly one, while a cancel or a
    // change of the form of operation adds none.
    static int naplo() { return darab("regiszt.mdb", QString::fromUtf8("Regisztrálás")); }
    // Each character goes in as its own key event carrying only text, so the boxes' key filters
    // judge every keystroke, which setText would bypass.
    static void gepel(QWidget* w, const QString& szoveg)
    {
        for (const QChar c : szoveg)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

} // namespace

TEST_F(UzemeltetokFormTest, OpensOnTheStoredRowWithTheKindsOfferedAndTheFolderShown)
{
    // Stores a kind outside the three the list offers: the combo must show it as current without
    // marking it changed, and a save writes it back as it was.
    futtat("betarol.mdb", "update Bettorzs set RaktarFajta = ?, UzemForma = ?, UFegysz = ?",
           {Value(QString::fromUtf8("saját telephely")), Value(QString::fromUtf8("egyszerűsített")), Value("helyi")});
    UzemeltetokForm& f = nyit();
    QStringList fajtak;
    for (int i = 0; i < f.Fajta.count(); ++i)
        fajtak << f.Fajta.itemText(i);
    EXPECT_EQ(fajtak, (QStringList{QString::fromUtf8("vámszabadterület"), QString::fromUtf8("magánvámraktár"),
                                   QString::fromUtf8("közvámraktár")}));
    EXPECT_EQ(f.Fajta.currentText(), QString::fromUtf8("saját telephely"));
    EXPECT_FALSE(f.Fajta.dataChanged());
    EXPECT_EQ(f.Text2.text(), QString::fromUtf8("Őrbottyáni Lift Kft."));
    EXPECT_FALSE(f.Text2.isEnabled());
    EXPECT_FALSE(f.Text16.isEnabled());
    EXPECT_TRUE(f.Combo2.isHidden()) << "hidden whatever the stored form";
    EXPECT_EQ(f.Label3.text(), "helyi");
    EXPECT_TRUE(f.DTPicker1.isHidden());
    // The folder label shows the current directory with native separators, and the guarantee label
    // shows 250000 in the default locale's currency format.
    EXPECT_EQ(f.Label5->text(), QDir::toNativeSeparators(QDir::currentPath()));
    EXPECT_EQ(f.Label8->text(), QLocale().toCurrencyString(250000.0));
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Kijelölt raktárat üzemeltető adatai - Palmorin"));

    // A kind outside the three is saved back unchanged.
    f.KilépGomb_Click();
    EXPECT_EQ(mezo("RaktarFajta").asText(), QString::fromUtf8("saját telephely"));
}

// Each case types a guarantee into Text1 and expects the stored Garanciakeret: 1500 and -1 store
// as typed, while an empty text and a lone minus both store 0.
TEST_F(UzemeltetokFormTest, SaveAndExitStoresTheRowWithOneLogRow)
{
    const struct {
        QString garancia;
        double tarolt;
        QString mezoben;
    } esetek[] = {
        {"1500", 1500, "1500"},
        {"-1", -1, "-1"},
        {"", 0, "0"},
        {"-", 0, "0"},
    };
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.garancia.toStdString());
        const int elotte = naplo();
        UzemeltetokForm& f = nyit();
        f.Text4.setText(QString::fromUtf8("Győr"));
        f.Text1.setText(e.garancia);
        // The save action is found by its object name and its caption is checked before it is
        // triggered.
        QAction* mentes = f.findChild<QAction*>(QString::fromUtf8("KilépGomb"));
        ASSERT_NE(mentes, nullptr);
        EXPECT_EQ(mentes->text(), QString::fromUtf8("Mentés-Kilépés"));
        mentes->trigger();
        EXPECT_FALSE(f.isLoaded());
        EXPECT_EQ(mezo("UzSzekhely").asText(), QString::fromUtf8("Győr"));
        EXPECT_EQ(mezo("Garanciakeret").asDouble(), e.tarolt);
        EXPECT_EQ(mezo("MerovanH").asText(), "I") << "upper-cased on save";
        EXPECT_EQ(naplo(), elotte + 1);
        // In the last log row, column 4 holds the action text, 2 today's date, 5 the current
        // folder and 6 zero, while 7 to 9 are Null.
        auto log = engine::Database::open("regiszt.mdb")->openRecordset(
            QString::fromUtf8("select * from Regisztrálás"));
        log->moveLast();
        EXPECT_EQ(log->value(4).asText(), QString::fromUtf8("Raktárat üzemeltető adatai módosítás"));
        EXPECT_EQ(log->value(2).asDateTime().date(), QDate::currentDate());
        EXPECT_EQ(log->value(5).asText(), QDir::toNativeSeparators(QDir::currentPath()));
        EXPECT_EQ(log->value(6).asInt(), 0);
        EXPECT_TRUE(log->value(7).isNull() && log->value(8).isNull() && log->value(9).isNull());
    }
    EXPECT_EQ(d->messageCount(), 0);
}

TEST_F(UzemeltetokFormTest, CancelEscAndEnterDiscardTheEditsAndWriteNothing)
{
    // Five ways out: the Cancel button, Esc and Return in Text5, Return in the Fajta combo's line
    // edit, and a close from the window system; each leaves the seat Budapest, and the log count
    // stays 0 across all five.
    for (const char* ut : {"Mégse", "Esc", "Enter", "Enter a listában", "keret"}) {
        SCOPED_TRACE(ut);
        UzemeltetokForm& f = nyit();
        f.Text4.setText("Szeged");
        const QString u(QString::fromUtf8(ut));
        if (u == QString::fromUtf8("Mégse"))
            f.Megse->click();
        else if (u == "keret")
            f.close();   // a close request from the window system
        else if (u == QString::fromUtf8("Enter a listában"))
            QTest::keyClick(f.Fajta.lineEdit(), Qt::Key_Return);
        else
            QTest::keyClick(&f.Text5, u == "Esc" ? Qt::Key_Escape : Qt::Key_Return);
        EXPECT_FALSE(f.isLoaded());
        EXPECT_EQ(mezo("UzSzekhely").asText(), "Budapest");
        EXPECT_EQ(naplo(), 0);
    }
}

// Each case makes one engine step fail with failNext: the first save shows a single exclamation
// message with one beep, keeps the window and its edits, and stores neither the seat nor a log
// row; the second save then succeeds.
TEST_F(UzemeltetokFormTest, ARefusedStepShowsItsMessageAndChangesNothing)
{
    const struct {
        Operation op;
        engine::ErrorKind kind;
        const char* tabla;
        QString szoveg;
        QString cim;
    } esetek[] = {
        {Operation::Execute, engine::ErrorKind::CannotSave, "Regisztrálás", QString::fromUtf8("A rekord még nem menthető! Próbálja újra!"),
         QString::fromUtf8("FIGYELEM! (Napló)")},
        {Operation::Edit, engine::ErrorKind::Locked, "Bettorzs", QString::fromUtf8("Az adat zárolt, jelenleg nem szerkeszthető!"),
         QString::fromUtf8("FIGYELEM! Hálózati adatzárolás (5)! Próbálja újra!")},
        {Operation::Update, engine::ErrorKind::CannotSave, "Bettorzs", QString::fromUtf8("A rekord még nem menthető! Próbálja újra!"),
         QString::fromUtf8("FIGYELEM! (Üzemeltető)")},
    };
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.cim.toStdString());
        // Clears the recorded messages and beeps so the counts check this case alone.
        d->clearRecord();
        const int elotte = naplo();
        UzemeltetokForm& f = nyit();
        f.Text4.setText("Szeged");
        engine::test_hooks::failNext(e.op, e.kind, QString::fromUtf8(e.tabla));
        f.KilépGomb_Click();
        ASSERT_EQ(d->messageCount(), 1);
        EXPECT_EQ(d->lastMessage().text, e.szoveg);
        EXPECT_EQ(d->lastMessage().title, e.cim);
        EXPECT_EQ(d->lastMessage().icon, ui::Icon::Exclamation);
        EXPECT_EQ(d->beeps(), 1);
        EXPECT_TRUE(f.isVisible()) << "the window stays open with its edits";
        EXPECT_EQ(f.Text4.text(), "Szeged");
        EXPECT_EQ(mezo("UzSzekhely").asText(), "Budapest");
        EXPECT_EQ(naplo(), elotte) << "no log row for a change that was not stored";

        // Tried again, it goes through.
        f.KilépGomb_Click();
        EXPECT_FALSE(f.isLoaded());
        EXPECT_EQ(mezo("UzSzekhely").asText(), "Szeged");
        EXPECT_EQ(naplo(), elotte + 1);
        // Puts the seat back to Budapest so the next case's unchanged-value check holds.
        futtat("betarol.mdb", "update Bettorzs set UzSzekhely = 'Budapest'");
    }
}

// An isolated connection holds Bettorzs in edit: the save gets the network lock title, and even
// Cancel is refused with a lock message and the window stays open; only after the edit is released
// does Cancel close it, with the seat still Budapest.
TEST_F(UzemeltetokFormTest, AnotherWorkstationsLockKeepsTheWindowOpen)
{
    auto masik = engine::Database::openIsolated("betarol.mdb");
    auto sor = masik->openRecordset("Bettorzs");
    sor->edit();

    UzemeltetokForm& f = nyit();
    f.Text4.setText("Szeged");
    f.KilépGomb_Click();
    EXPECT_EQ(d->lastMessage().title, QString::fromUtf8("FIGYELEM! Hálózati adatzárolás (5)! Próbálja újra!"));
    f.Megse_Click();
    EXPECT_EQ(d->lastMessage().text, QString::fromUtf8("Az adat jelenleg zárolt! Próbálja újra!"));
    EXPECT_EQ(d->lastMessage().title, QString::fromUtf8("FIGYELEM! Adatzárolás (lock)!"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(naplo(), 0);

    sor->cancelUpdate();
    f.Megse_Click();
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(mezo("UzSzekhely").asText(), "Budapest");
}

// Choosing egyszerűsített shows Combo2 and keeps UFegysz 'helyi', while normál hides it and stores
// a single space; either choice also stores the pending seat edit at once, writes no log row, and
// survives the Cancel that follows.
TEST_F(UzemeltetokFormTest, ChoosingTheFormOfOperationSavesAtOnceWithoutALogRow)
{
    futtat("betarol.mdb", "update Bettorzs set UFegysz = 'helyi'");
    const struct {
        QString forma;
        bool combo2;
        QString ufegysz;
    } esetek[] = {
        {QString::fromUtf8("egyszerűsített"), true, "helyi"},
        {QString::fromUtf8("normál"), false, " "},
    };
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.forma.toStdString());
        UzemeltetokForm& f = nyit();
        f.Text4.setText(QString::fromUtf8("Pécs"));
        f.Combo1.setCurrentIndex(f.Combo1.findText(e.forma));
        // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so the
        // signal is emitted here to run the form's handler.
        emit f.Combo1.activated(f.Combo1.currentIndex());
        EXPECT_EQ(f.Combo2.isVisible(), e.combo2);
        EXPECT_EQ(mezo("UzemForma").asText(), e.forma);
        EXPECT_EQ(mezo("UFegysz").asText(), e.ufegysz);
        EXPECT_EQ(mezo("UzSzekhely").asText(), QString::fromUtf8("Pécs")) << "the pending edits go with it";
        f.Megse_Click();
        EXPECT_EQ(mezo("UzemForma").asText(), e.forma) << "cancel keeps what was saved";
        EXPECT_EQ(naplo(), 0);
    }
    EXPECT_EQ(d->messageCount(), 0);
}

// One window serves all three cases, each forcing a Locked failure on Bettorzs: an Edit failure
// gives an exclamation box whose title differs by form (normál's has no space after FIGYELEM!), an
// Update failure gives a critical one, and UzemForma and UFegysz stay as stored.
TEST_F(UzemeltetokFormTest, ARefusedFormOfOperationSaysWhichStepFailed)
{
    const struct {
        QString forma;
        Operation op;
        QString cim;
        ui::Icon ikon;
    } esetek[] = {
        {QString::fromUtf8("egyszerűsített"), Operation::Edit, QString::fromUtf8("FIGYELEM! Adatzárolás (lock)!"), ui::Icon::Exclamation},
        {QString::fromUtf8("normál"), Operation::Edit, QString::fromUtf8("FIGYELEM!Adatzárolás (lock)!"), ui::Icon::Exclamation},
        {QString::fromUtf8("normál"), Operation::Update, QString::fromUtf8("FIGYELEM! (Üzemeltető)"), ui::Icon::Critical},
    };
    // The stored form starts as egyszerűsített, so the first case re-chooses the stored value and
    // still meets the forced failure.
    futtat("betarol.mdb", "update Bettorzs set UzemForma = ?", {Value(QString::fromUtf8("egyszerűsített"))});
    UzemeltetokForm& f = nyit();
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.cim.toStdString());
        d->clearRecord();
        engine::test_hooks::failNext(e.op, engine::ErrorKind::Locked, "Bettorzs");
        f.Combo1.setCurrentIndex(f.Combo1.findText(e.forma));
        f.Combo1_Click();
        ASSERT_EQ(d->messageCount(), 1);
        EXPECT_EQ(d->lastMessage().title, e.cim);
        EXPECT_EQ(d->lastMessage().icon, e.ikon);
        EXPECT_EQ(d->beeps(), 1);
        EXPECT_EQ(mezo("UzemForma").asText(), QString::fromUtf8("egyszerűsített"));
        EXPECT_EQ(mezo("UFegysz").asText(), " ");
    }
    f.Megse_Click();
    EXPECT_FALSE(f.isLoaded());
}

// Text1 takes digits and a minus only as its first character; Text3, Text6 and Text12 take digits
// only; Text4 takes free text. Each refused character costs one beep and is left out, so "12-5"
// keeps "125".
TEST_F(UzemeltetokFormTest, KeyFiltersKeepNumbersClean)
{
    UzemeltetokForm& f = nyit();
    const struct {
        ui::TextBox* doboz;
        QString gepelt;
        QString marad;
        int sipolas;
    } esetek[] = {
        {&f.Text1, "12-5", "125", 1},    // the minus sign only in front
        {&f.Text1, "-15", "-15", 0},
        {&f.Text1, "-1-", "-1", 1},
        {&f.Text1, "3a", "3", 1},
        {&f.Text3, "10a5", "105", 1},
        {&f.Text6, "1234-5", "12345", 1},
        {&f.Text12, "06 1", "061", 1},
        {&f.Text4, QString::fromUtf8("Győr-Ménfő"), QString::fromUtf8("Győr-Ménfő"), 0},
    };
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.gepelt.toStdString());
        d->clearRecord();
        e.doboz->clear();
        gepel(e.doboz, e.gepelt);
        EXPECT_EQ(e.doboz->text(), e.marad);
        EXPECT_EQ(d->beeps(), e.sipolas);
    }
    // The guarantee label follows the box.
    f.Text1.setText("1500");
    EXPECT_EQ(f.Label8->text(), QLocale().toCurrencyString(1500.0));
    f.Text1.setText("-");
    EXPECT_EQ(f.Label8->text(), "-");
    EXPECT_EQ(f.Text1.maxLength(), 9);
    f.Megse_Click();
}

// The stored validity date is 2012-05-31; the picker button shows the picker set to today, which
// must lie inside its range, and saving stores today's date.
TEST_F(UzemeltetokFormTest, ThePickerPutsTodayIntoTheValidityDate)
{
    futtat("betarol.mdb", "update Bettorzs set RaktEngErv = ?", {Value(QDate(2012, 5, 31))});
    UzemeltetokForm& f = nyit();
    f.Command1->click();
    EXPECT_TRUE(f.DTPicker1.isVisible());
    EXPECT_EQ(f.DTPicker1.date(), QDate::currentDate()) << "today lies inside the picker's range";
    EXPECT_LE(f.DTPicker1.minimumDate(), QDate(2000, 1, 1));
    EXPECT_GT(f.DTPicker1.maximumDate(), QDate::currentDate().addYears(5));
    f.KilépGomb_Click();
    EXPECT_EQ(mezo("RaktEngErv").asDateTime().date(), QDate::currentDate());
}

// With Bettorzs empty the window opens blank; saving inserts exactly one row with the typed seat
// and guarantee, plus one log row.
TEST_F(UzemeltetokFormTest, WithoutAnOperatorRowTheWindowOpensOnANewOne)
{
    futtat("betarol.mdb", "delete from Bettorzs");
    UzemeltetokForm& f = nyit();
    EXPECT_EQ(f.Text4.text(), "");
    f.Text4.setText(QString::fromUtf8("Pécs"));
    f.Text1.setText("-1");
    f.KilépGomb_Click();
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(darab("betarol.mdb", "Bettorzs"), 1);
    EXPECT_EQ(mezo("UzSzekhely").asText(), QString::fromUtf8("Pécs"));
    EXPECT_EQ(mezo("Garanciakeret").asDouble(), -1);
    EXPECT_EQ(naplo(), 1);
}

// Each folder name holds brackets or an apostrophe: the database files are copied into a new
// subfolder made current, and the save must show no message, store the seat and write a log row
// whose RegKonyvtar is that folder and RegJogSzint 0.
TEST_F(UzemeltetokFormTest, AWarehouseFolderWithBracketsOrAnApostropheSavesWithItsLogRow)
{
    const QString eredeti = QDir::currentPath();
    for (const QString mappa : {QString::fromUtf8("Raktár [2013]"), QStringLiteral("O'Brien")}) {
        SCOPED_TRACE(mappa.toStdString());
        ASSERT_TRUE(QDir(eredeti).mkdir(mappa));
        const QDir uj(QDir(eredeti).filePath(mappa));
        // Copies every .mdb and .kmx file of the original folder into the new one.
        for (const QString& f : QDir(eredeti).entryList({"*.mdb", "*.kmx"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(eredeti).filePath(f), uj.filePath(f)));
        ASSERT_TRUE(QDir::setCurrent(uj.path()));

        UzemeltetokForm& f = nyit();
        f.Text4.setText(QString::fromUtf8("Győr"));
        f.KilépGomb_Click();

        EXPECT_EQ(d->messageCount(), 0) << d->lastMessage().text.toStdString();
        EXPECT_FALSE(f.isLoaded());
        EXPECT_EQ(mezo("UzSzekhely").asText(), QString::fromUtf8("Győr"));
        EXPECT_EQ(naplo(), 1);
        EXPECT_EQ(ertek("regiszt.mdb", QStringLiteral("select RegKonyvtar from Regisztrálás")).asText(),
                  QDir::toNativeSeparators(uj.path()));
        EXPECT_EQ(ertek("regiszt.mdb", QStringLiteral("select RegJogSzint from Regisztrálás")).asInt(), 0);
        // Clears the forms and restores the original folder before the next folder name.
        ui::Forms::clear();
        QDir::setCurrent(eredeti);
    }
}

// Each bound combo's line edit must limit input to its schema field's length; typing five more Ő
// than RaktarFajta holds keeps exactly that many, and that full-length value of letters outside
// ASCII is what the save stores.
TEST_F(UzemeltetokFormTest, TheFreeTextCombosTakeNoMoreThanTheirColumnsAndTheLongestValueSaves)
{
    UzemeltetokForm& f = nyit();
    const data::TableDef* tabla = data::table(QString::fromLatin1(data::BetarolMdb), QStringLiteral("Bettorzs"));
    for (ui::BoundCombo* combo : {&f.Fajta, &f.Combo1, &f.Combo2}) {
        ASSERT_TRUE(combo->lineEdit());
        EXPECT_EQ(combo->lineEdit()->maxLength(), tabla->field(combo->dataField())->maxLength())
            << combo->dataField().toStdString();
    }
    const int szeles = tabla->field(QStringLiteral("RaktarFajta"))->maxLength();
    f.Fajta.lineEdit()->clear();
    gepel(f.Fajta.lineEdit(), QString(szeles + 5, QChar(u'Ő')));
    EXPECT_EQ(f.Fajta.currentText(), QString(szeles, QChar(u'Ő')));
    f.KilépGomb_Click();
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(mezo("RaktarFajta").asText(), QString(szeles, QChar(u'Ő')));
}

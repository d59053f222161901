// The inventory window: today's snapshot (once, also with two workstations), the day's list,
// the filter, the line window's count written into its own line, the keys.
#include "EngineTestAccess.h"
#include "LeltarFixture.h"
#include "LeltarKeszlet.h"
#include "frmChLeltar.h"
#include "frmLeltar.h"
#include "frmProgress.h"
#include "rptLeltar.h"
#include "support/BoxesWithoutPrinter.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using queries::frmChLeltar;
using queries::frmLeltar;

namespace {

// Fixture for the inventory window tests, built on LeltarFixture's receipts, issues and day lines;
// it adds a way to open the window and a way to read what the window lists.
class frmLeltarTest : public LeltarFixture {
protected:
    // Opens the window through its shared instance, so each call in a test reaches the same
    // object. After an unload, the reopen test expects the filter, the picker and the list to be
    // reset.
    frmLeltar& open()
    {
        frmLeltar& w = frmLeltar::instance();
        w.showModeless();
        return w;
    }
    // Reads NEV row by row from the recordset behind Data1, in the list's own order. Before the
    // first query there is no recordset, and the loop guard then returns an empty list instead of
    // failing.
    static QStringList listed(frmLeltar& w)
    {
        QStringList out;
        engine::Recordset* rs = w.Data1.recordset();
        for (int i = 0; rs && i < rs->recordCount(); ++i)
            out << rs->valueAt(i, rs->fieldIndex("NEV")).asText();
        return out;
    }
};

// A key sent to the first message box through the window system, as the keyboard sends it, and
// what became of the box; later boxes are closed with their first button.
class KeyInFirstBox {
public:
    // Polls every 10 ms instead of waiting for a signal: a message box runs its own modal loop,
    // and the timer still fires inside it. The first visible box gets the key through its window
    // handle, so the key travels the same route as a typed one. holderUp is asked just before the
    // key, so it sees what lies under that box.
    KeyInFirstBox(Qt::Key key, std::function<bool()> holderUp)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, key, holderUp] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // texts is empty only for the first box seen, so the key is sent once. closedByKey is
            // read right after the key is processed and tells whether the key alone closed the
            // box.
            if (texts.isEmpty()) {
                holderWasUp = holderUp();
                QTest::keyClick(box->windowHandle(), key);
                closedByKey = !box->isVisible();
            }
            texts << box->text();
            // A box still up is closed by its first button so the code under test can go on. This
            // is a later box, or the first one if the key left it open.
            if (box->isVisible())
                box->buttons().first()->click();
        });
        timer_.start();
    }
    // Texts of every box seen, in order; the first box's text is added after its key, and the size
    // tells how many boxes came up.
    QStringList texts;
    bool holderWasUp = false;   // the window that holds the keyboard was up under the first box
    // True when the first box was already hidden right after the key reached it.
    bool closedByKey = false;

private:
    // Owned by the object, so polling stops when the object goes out of scope at the end of a
    // test.
    QTimer timer_;
};

} // namespace

TEST_F(frmLeltarTest, TheSnapshotNetsTheIssuesOfTheSameDescriptionUnitAndVat)
{
    // Csavar nets to 10 + 1 - 3 = 8. Its expected EAR of 150 is the plain mean of the receipt
    // prices 100 and 200, not weighted by the quantities 10 and 1.
    receipt("Csavar", "db", 27, 100, 10);
    receipt("Csavar", "db", 27, 200, 1);
    issue("Csavar", "db", 27, 100, 3);
    // Kábel issues more than it received, 2 - 5 = -3, and the expected K keeps the negative stock
    // rather than clipping it to zero.
    receipt("Kábel", "m", 27, 50, 2);
    issue("Kábel", "m", 27, 50, 5);
    receipt("Olaj", "l", 27, 900, 4);
    issue("Olaj", "kg", 27, 900, 1);      // another unit
    issue("Olaj", "l", 5, 900, 1);        // another VAT rate
    // A Null VAT rate still nets, 6 - 2 = 4, and the line keeps AFA Null, as checked below.
    receipt("Tömítés", "db", Value::null(), 10, 6);
    issue("Tömítés", "db", Value::null(), 10, 2);
    receipt("Zsír", "kg", 27, 0.4, 7);
    // An issue with no receipt of its own makes no line. The two Olaj issues with another unit or
    // rate are not netted either, so Olaj stays at 4.
    issue("Nincs bevételezve", "db", 27, 1, 1);

    // Five lines come out, one per description, unit and VAT rate that has a receipt.
    EXPECT_EQ(queries::LeltarFelvetel(*vixrakt()), 5);

    struct Case {
        const char* nev;
        double k, ear;
    };
    for (const Case& c : {Case{"Csavar", 8, 150}, Case{"Kábel", -3, 50}, Case{"Olaj", 4, 900}, Case{"Tömítés", 4, 10},
                          Case{"Zsír", 7, 0.4}}) {
        SCOPED_TRACE(c.nev);
        const QString nev = QString::fromUtf8(c.nev);
        EXPECT_DOUBLE_EQ(todays(nev, "K").asDouble(), c.k);
        EXPECT_DOUBLE_EQ(todays(nev, "EAR").asDouble(), c.ear);
        EXPECT_DOUBLE_EQ(todays(nev, "VK").asDouble(), c.k) << "the count starts at the book stock";
        // The three difference fields start at zero because VK starts equal to K.
        for (const char* f : {"ELT", "ELE", "ELA"})
            EXPECT_EQ(todays(nev, f).asDouble(), 0.0) << f;
    }
    EXPECT_TRUE(todays(QString::fromUtf8("Tömítés"), "AFA").isNull());

    // Asked again today: nothing new, nothing reset.
    queries::LeltarVisszairas(*vixrakt(), [] {
        // The count goes into Csavar's line, found by bookmark. The four numbers follow the same
        // arithmetic as the line window test: 8 - 6 = 2, 2 × 150 = 300, and 27% of 300 = 81.
        auto rs = vixrakt()->openRecordset("SELECT * FROM LELTAR WHERE NEV = 'Csavar'");
        return rs->bookmark();
    }(), {6, 2, 300, 81});
    EXPECT_EQ(queries::LeltarFelvetel(*vixrakt()), 0);
    EXPECT_EQ(linesOf(QDate::currentDate()), 5);
    // The 6 written before the second snapshot is still there after it.
    EXPECT_EQ(todays("Csavar", "VK").asDouble(), 6.0);
}

TEST_F(frmLeltarTest, TodaysQueryTakesTheSnapshotAndListsItAnotherDayWithoutOneSaysSo)
{
    // The accented description is received first but must list after Alma, which shows that the
    // list is ordered by description, not by entry.
    receipt(QString::fromUtf8("Őrölt kávé"), "kg", 27, 3000, 2);
    receipt("Alma", "kg", 5, 300, 10);
    frmLeltar& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Leltári lekérdezés - Palmorin - Velquarin"));
    EXPECT_EQ(w.DTPicker1->date(), QDate::currentDate());
    EXPECT_TRUE(listed(w).isEmpty()) << "the list is empty until the first query";
    // The progress window exists from the start but stays hidden until a query runs.
    EXPECT_FALSE(w.Progress()->isVisible());

    // The first query of today takes the snapshot and then lists it.
    w.Command1_Click();
    EXPECT_EQ(listed(w), (QStringList{"Alma", QString::fromUtf8("Őrölt kávé")})) << "in order of description";
    // After the query the window is enabled again and the progress window hidden. The progress
    // label keeps the query text, and the pointer is back to default.
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(w.Progress()->isVisible());
    EXPECT_EQ(w.Progress()->Label1->text(), QString::fromUtf8("Lekérdezés futtatása..."));
    EXPECT_EQ(dialogs.pointer(), ui::Pointer::Default);

    w.Command1_Click();
    EXPECT_EQ(linesOf(QDate::currentDate()), 2) << "a second query today inserts nothing";

    // Both a past day and a future day without lines get the critical message. Neither day gains
    // lines, so only today's date leads to a snapshot.
    for (const QDate& masik : {QDate::currentDate().addDays(-1), QDate::currentDate().addDays(3)}) {
        w.DTPicker1->setDate(masik);
        w.Command1_Click();
        ASSERT_EQ(dialogs.messageCount(), 1);
        EXPECT_EQ(dialogs.lastMessage().text, QString::fromUtf8("Az adott napon nem készült leltár!"));
        EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Critical);
        EXPECT_TRUE(listed(w).isEmpty()) << "a day without a snapshot shows an empty list";
        EXPECT_EQ(linesOf(masik), 0);
        // Clears the recorded messages so that the count of one holds again for the next day.
        dialogs.clearRecord();
    }

    // A past day with a snapshot lists its own lines.
    const QDate tegnap = QDate::currentDate().addDays(-1);
    // A line stored directly under yesterday's date is enough for that day to list without any
    // snapshot being taken.
    line(tegnap, {{"NEV", "Régi"}, {"ME", "db"}, {"AFA", 27}, {"K", 1.0}, {"VK", 1.0}});
    w.DTPicker1->setDate(tegnap);
    w.Command1_Click();
    EXPECT_EQ(listed(w), QStringList{QString::fromUtf8("Régi")});
}

TEST_F(frmLeltarTest, TwoWorkstationsTakingTodaysSnapshotAtOnceMakeOneAndKeepTheCounts)
{
    // Names are padded to three digits, so Cikk 000 is the first line in description order, and
    // the line window below opens for it.
    for (int i = 0; i < 300; ++i)
        receipt(QStringLiteral("Cikk %1").arg(i, 3, 10, QLatin1Char('0')), "db", 27, 100 + i, 10);
    // Cikk 007 nets to 10 - 4 = 6, checked after both peers have run.
    issue("Cikk 007", "db", 27, 107, 4);
    const QString start = warehouse.file("start");
    std::vector<std::unique_ptr<QProcess>> peers;
    // Each peer opens the warehouse and prints READY before it waits for the start file. Reading
    // READY from both means both are connected before either takes its snapshot.
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(QUERIES_PEER), {"snapshot", warehouse.path(), start});
        ASSERT_TRUE(p->waitForStarted(5000));
        ASSERT_TRUE(p->waitForReadyRead(10000));
        EXPECT_EQ(p->readLine().trimmed(), "READY");
        peers.push_back(std::move(p));
    }
    // Opening the file for writing creates it, which lets both peers go at about the same moment.
    QFile(start).open(QIODevice::WriteOnly);
    QStringList inserted;
    for (auto& p : peers) {
        ASSERT_TRUE(p->waitForFinished(60000));
        inserted << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
    }
    // Sorted because which peer makes the snapshot is not fixed.
    inserted.sort();
    EXPECT_EQ(inserted, (QStringList{"0", "300"})) << "one snapshot, the other workstation inserts nothing";
    EXPECT_EQ(linesOf(QDate::currentDate()), 300);
    // The distinct NEV, ME, AFA triples equal the 300 lines only if no triple was stored twice.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM (SELECT DISTINCT NEV, ME, AFA FROM LELTAR)").asInt(), 300) << "no line twice";
    EXPECT_EQ(todays("Cikk 007", "K").asDouble(), 6.0);

    // A count entered on this workstation survives the other's query of today.
    frmLeltar& w = open();
    // The count of 7 goes into Cikk 000 through the line window, after Yes to its save question.
    w.Command1_Click();
    w.Data1.rs().moveFirst();
    w.Command4_Click();
    w.TChLeltar()->Text1->setText("7");
    dialogs.answer(ui::Answer::Yes, QString::fromUtf8("Kivánja menteni a megváltozott adatokat?"));
    w.TChLeltar()->Command4_Click();
    ASSERT_EQ(todays("Cikk 000", "VK").asDouble(), 7.0);
    // The start file already exists, so this peer goes at once. Its output starts with READY,
    // which is why only the last line is compared.
    QProcess again;
    again.start(QStringLiteral(QUERIES_PEER), {"snapshot", warehouse.path(), start});
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(again.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).last(), "0");
    w.Command1_Click();
    EXPECT_EQ(todays("Cikk 000", "VK").asDouble(), 7.0);
    // After this workstation queries again, ELT follows the saved count: 10 - 7 = 3.
    EXPECT_EQ(todays("Cikk 000", "ELT").asDouble(), 3.0);
}

TEST_F(frmLeltarTest, TheCountGoesIntoTheLineTheLineWindowWasOpenedFor)
{
    receipt("Alma", "kg", 27, 150, 10);
    receipt("Barack", "kg", 27, 200, 5);
    frmLeltar& w = open();
    w.Command1_Click();
    // Opens the line window for Alma, the first row; it shows Alma's stock of 10 as the count.
    w.Data1.rs().moveFirst();
    w.Command4_Click();
    frmChLeltar* sor = w.TChLeltar();
    ASSERT_TRUE(sor);
    EXPECT_TRUE(sor->isVisible());
    EXPECT_EQ(sor->Megnevezes(), "Alma");
    EXPECT_EQ(sor->Text1->text(), "10");

    w.Data1.rs().moveNext();   // the user moves on in the list meanwhile
    ASSERT_EQ(w.Data1.rs().value("NEV").asText(), "Barack");
    // The count is typed after the list has moved on, so the save must use the row the window was
    // opened for.
    sor->Text1->setText("8");
    dialogs.answer(ui::Answer::Yes);
    sor->Command4_Click();

    // Alma gets ELT 10 - 8 = 2, ELE 2 × 150 = 300 and ELA 27% of 300 = 81. Barack, the current row
    // when the count was saved, keeps VK equal to its stock and ELT 0.
    EXPECT_EQ(todays("Alma", "VK").asDouble(), 8.0);
    EXPECT_EQ(todays("Alma", "ELT").asDouble(), 2.0);
    EXPECT_EQ(todays("Alma", "ELE").asDouble(), 300.0);
    EXPECT_EQ(todays("Alma", "ELA").asDouble(), 81.0);
    EXPECT_EQ(todays("Barack", "VK").asDouble(), 5.0);
    EXPECT_EQ(todays("Barack", "ELT").asDouble(), 0.0);
    EXPECT_FALSE(w.TChLeltar()) << "the next detail command makes a new line window";
    EXPECT_EQ(w.Data1.rs().valueAt(0, w.Data1.rs().fieldIndex("VK")).asDouble(), 8.0) << "the list shows the count";

    // No: nothing is written.
    w.Data1.rs().moveFirst();
    // A new line window for Alma, whose save question is answered No.
    w.Command4_Click();
    w.TChLeltar()->Text1->setText("1");
    dialogs.answer(ui::Answer::No);
    w.TChLeltar()->Command4_Click();
    EXPECT_EQ(todays("Alma", "VK").asDouble(), 8.0);
}

TEST_F(frmLeltarTest, TheLineWindowClosesWithTheListAndItsQuestionCanKeepBothOpen)
{
    receipt("Alma", "kg", 27, 150, 10);
    frmLeltar& w = open();
    w.Command1_Click();
    // No row is picked first: after the query the current row is Alma, the only line.
    w.Command4_Click();
    QPointer<frmChLeltar> sor = w.TChLeltar();
    sor->Text1->setText("9");
    // Closing the list first asks the line window's save question. Cancel there stops the whole
    // close, and both windows stay open.
    dialogs.answer(ui::Answer::Cancel);
    w.Command3_Click();
    EXPECT_TRUE(w.isLoaded()) << "Cancel in the line window keeps the list open";
    EXPECT_TRUE(sor->isVisible());

    // Yes saves the count of 9 and lets the list and the line window close together.
    dialogs.answer(ui::Answer::Yes);
    w.Command3_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(todays("Alma", "VK").asDouble(), 9.0);
    // The line window is deleted later through the event loop, so posted deletions are run before
    // the guarded pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sor) << "the line window is gone with its list";

    // Opened again: a fresh list, the picker on today, an empty filter.
    w.Text1->setText("x");
    w.DTPicker1->setDate(QDate(2020, 1, 1));
    w.Command3_Click();
    open();
    EXPECT_TRUE(w.Text1->text().isEmpty());
    EXPECT_EQ(w.DTPicker1->date(), QDate::currentDate());
    EXPECT_EQ(w.Data1.recordCount(), 0);
}

TEST_F(frmLeltarTest, TheFilterFindsTheTextAsItIsAnywhereInTheDescription)
{
    // Descriptions with accents, a star, an x in the star's place and an apostrophe, each received
    // once.
    for (const char* nev : {"Őrölt kávé", "Kávéfőző", "Tea", "Csavar 5*10", "Csavar 5x10", "O'Neil kábel"})
        receipt(QString::fromUtf8(nev), "db", 27, 10, 1);
    frmLeltar& w = open();
    w.Command1_Click();
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // The filter ignores letter case, accented letters included. It treats the star as a plain
    // character, so 5x10 does not match, and it takes an apostrophe as written.
    const Case cases[] = {
        {"kávé", {QString::fromUtf8("Kávéfőző"), QString::fromUtf8("Őrölt kávé")}},
        {"ŐRÖLT", {QString::fromUtf8("Őrölt kávé")}},
        {"5*1", {"Csavar 5*10"}},
        {"O'Neil", {"O'Neil kábel"}},
        {"nincs ilyen", {}},
    };
    // Setting the text filters at once, with no command. Both lists are sorted because only which
    // rows show is compared.
    for (const Case& c : cases) {
        w.Text1->setText(QString::fromUtf8(c.filter));
        QStringList got = listed(w);
        got.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(got, expected) << c.filter;
    }
    w.Text1->setText("Tea");
    w.Text1->setText("");
    EXPECT_EQ(listed(w), QStringList{"Tea"}) << "emptying the box leaves the list as it was";

    // Enter typed in the box runs the query: the whole day again.
    QTest::keyClick(w.Text1, Qt::Key_Return);
    // Six is the whole day, so Enter replaced the Tea result with a fresh query and raised no
    // message.
    EXPECT_EQ(listed(w).size(), 6);
    EXPECT_EQ(dialogs.messageCount(), 0);
}

TEST_F(frmLeltarTest, TheDetailCommandRefusesALineItCannotShow)
{
    frmLeltar& w = open();
    w.Command4_Click();   // nothing listed yet
    ASSERT_EQ(dialogs.messageCount(), 1);
    // Only the start of the message is fixed, up to its CRLF; the text after it is not checked.
    EXPECT_TRUE(dialogs.lastMessage().text.startsWith(QString::fromUtf8("A képernyőt nem lehetett léterhozni!\r\n")));
    EXPECT_EQ(dialogs.lastMessage().title, QString::fromUtf8("Kritikus Hiba!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Critical);
    EXPECT_FALSE(w.TChLeltar());

    // A line with no VAT rate is listed, but the detail command cannot build its line window. The
    // message then has a " -> " part, and the pointer goes back to default.
    receipt("Tömítés", "db", Value::null(), 10, 6);   // no VAT rate
    w.Command1_Click();
    dialogs.clearRecord();
    w.Command4_Click();
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_TRUE(dialogs.lastMessage().text.contains(" -> "));
    EXPECT_EQ(dialogs.pointer(), ui::Pointer::Default);
}

TEST_F(frmLeltarTest, KeysRunTheCommandsAndALineWithoutCountOpensAtZero)
{
    // A line stored with no VK, so its count is Null.
    line(QDate::currentDate(), {{"NEV", "Alma"}, {"ME", "kg"}, {"AFA", 27}, {"EAR", 150.0}, {"K", 10.0}});
    frmLeltar& w = open();
    // Keys go to the grid's view: Enter runs the query, F4 opens the line window, F3 the print.
    QTest::keyClick(w.DBGrid1.view(), Qt::Key_Return);
    EXPECT_EQ(listed(w), QStringList{"Alma"});
    QTest::keyClick(w.DBGrid1.view(), Qt::Key_F4);
    ASSERT_TRUE(w.TChLeltar());
    EXPECT_EQ(w.TChLeltar()->ValosKeszlet(), 0.0) << "a line whose count is Null opens at 0";
    // With the count at 0, Elteres is 10 - 0 = 10 and ElteresErteke is 10 × 150 = 1500.
    EXPECT_EQ(w.TChLeltar()->Elteres(), 10.0);
    EXPECT_EQ(w.TChLeltar()->ElteresErteke(), 1500.0);
    // Closing the line window asks its save question; No leaves the line as it was.
    dialogs.answer(ui::Answer::No);
    w.TChLeltar()->close();
    QTest::keyClick(w.DBGrid1.view(), Qt::Key_F3);
    ASSERT_TRUE(w.TrptLeltar());
    // Once the preview has had the keyboard (a key typed at once after F3 is the preview's), Esc
    // in the inventory window closes it.
    QCoreApplication::processEvents();
    QTest::keyClick(w.Text1, Qt::Key_Escape);
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(frmLeltarTest, AFailingQueryEnablesTheWindowAgainAndSaysSo)
{
    receipt("Alma", "kg", 27, 150, 10);
    frmLeltar& w = open();
    // Another workstation holds the write lock for longer than the engine waits.
    auto masik = engine::Database::openIsolated("vixrakt.kmx");
    masik->transaction([&] {
        masik->execute("UPDATE BEVET SET NETTO = 151");
        w.Command1_Click();
    });
    // After the failure the window ends the way a good run does: enabled, with the progress window
    // hidden.
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(w.Progress()->isVisible());
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_TRUE(dialogs.lastMessage().text.startsWith(QString::fromUtf8("A leltár lekérdezése nem sikerült!")));
    // The failed snapshot leaves no lines. Once the transaction has ended, the same command makes
    // the single Alma line.
    EXPECT_EQ(linesOf(QDate::currentDate()), 0);
    w.Command1_Click();
    EXPECT_EQ(linesOf(QDate::currentDate()), 1) << "once the lock is gone the query works";
}

TEST_F(frmLeltarTest, EscInTheProgressWindowChangesNothing)
{
    receipt("Alma", "kg", 27, 150, 10);
    frmLeltar& w = open();
    queries::frmProgress* p = w.Progress();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->windowTitle().isEmpty());
    int cancelled = 0;
    // Counts OpCancelled, to tell which of the keys below reaches the progress window as a cancel.
    QObject::connect(p, &queries::frmProgress::OpCancelled, [&] { ++cancelled; });
    // Shown over the inventory window, with that window as its parent.
    p->showModeless(&w);
    EXPECT_EQ(p->windowType(), Qt::Tool) << "no button in the task bar";
    EXPECT_TRUE(p->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // It takes the keys without taking the focus: they come from the window system to the
    // inventory window, which keeps the focus, and end in the progress window.
    QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(w.isLoaded()) << "Esc was not the inventory window's";
    QTest::keyClick(w.windowHandle(), Qt::Key_F3);
    QTest::keyClick(w.windowHandle(), Qt::Key_A);
    // Only Esc cancels: after Esc, F3 and A the count is 1.
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(p->isVisible()) << "nothing handles it: the window stays";
    EXPECT_FALSE(w.TrptLeltar()) << "F3 was not the inventory window's";
    // The query hides the progress window when it ends, which gives Esc back to the inventory
    // window.
    w.Command1_Click();
    EXPECT_EQ(linesOf(QDate::currentDate()), 1) << "the query goes on";
    EXPECT_FALSE(p->isVisible());
    QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(w.isLoaded()) << "with the progress window gone, Esc is the inventory window's again";
}

// The print command shows the progress window while it reads the day's lines and hides it before
// the preview comes up, also when the read fails.
TEST_F(frmLeltarTest, ThePrintShowsProgressWhileItReadsAndHidesItForThePreview)
{
    receipt("Alma", "kg", 5, 300, 10);
    frmLeltar& w = open();
    w.Command1_Click();
    // Whether the progress window was up when the day's lines were read.
    struct Olvasas {
        frmLeltar* w;
        bool lathato = false;
    } olvasas{&w};
    // Takes the raw sqlite3 handle of the warehouse database to install a statement trace. The
    // trace is removed right after the print, so later statements are not traced.
    sqlite3* h = engine::test_access::handle(*engine::Database::open(QStringLiteral("vixrakt.kmx")));
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT,
                     [](unsigned, void* ctx, void* stmt, void*) {
                         auto* o = static_cast<Olvasas*>(ctx);
                         // For each statement whose SQL contains VKK, records whether the progress
                         // window was visible at that moment; the last such statement decides. The
                         // callback returns 0 as SQLite's trace interface expects.
                         if (QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))).contains(QStringLiteral("VKK")))
                             o->lathato = o->w->Progress()->isVisible();
                         return 0;
                     },
                     &olvasas);
    w.Command2_Click();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    EXPECT_TRUE(olvasas.lathato);
    // After the print, the progress label is back on the query text, and the window is hidden so
    // it does not cover the preview.
    EXPECT_EQ(w.Progress()->Label1->text(), QString::fromUtf8("Lekérdezés futtatása..."));
    EXPECT_FALSE(w.Progress()->isVisible());
    ASSERT_TRUE(w.TrptLeltar());
    EXPECT_TRUE(w.TrptLeltar()->Ablak().isVisible());
    w.TrptLeltar()->Ablak().close();
}

// The progress window takes every key while it is up; a box shown over it still answers its
// keys: the printer box of a print from the preview, and a failure while the window loads.
TEST_F(frmLeltarTest, ABoxOverTheProgressWindowAnswersEnterAndEsc)
{
    receipt("Alma", "kg", 27, 150, 10);
    // Each key gets a fresh window. The unload at the end of the loop makes the next open start
    // over.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Esc");
        frmLeltar& w = open();
        w.Command1_Click();
        w.Command2_Click();
        ASSERT_TRUE(w.TrptLeltar());
        BoxesWithoutPrinter real(warehouse.path());
        // holderUp checks the report's own progress window, which must be up when the printer box
        // appears.
        const KeyInFirstBox box(key, [&] { return w.TrptLeltar()->Folyamat() && w.TrptLeltar()->Folyamat()->isVisible(); });
        // The print still succeeds: with no printer the output goes to a PDF file, and one box
        // says so.
        EXPECT_TRUE(w.TrptLeltar()->Ablak().print());
        ASSERT_EQ(box.texts.size(), 1);
        EXPECT_TRUE(box.texts[0].startsWith(QString::fromUtf8("Nincs beállított nyomtató, a nyomat PDF-fájlba került")))
            << box.texts[0].toStdString();
        EXPECT_TRUE(box.holderWasUp) << "the box came up over the progress window";
        EXPECT_TRUE(box.closedByKey) << "the key went past the box";
        EXPECT_FALSE(w.TrptLeltar()->Folyamat()->isVisible());
        w.TrptLeltar()->Ablak().close();
        w.unload();
    }
}

TEST_F(frmLeltarTest, AFailureWhileTheWindowLoadsAnswersEnterAndEscOverTheProgressWindow)
{
    // A warehouse file that is no database: the window's load fails under its progress window.
    QFile file(warehouse.path() + QStringLiteral("/vixrakt.kmx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Esc");
        BoxesWithoutPrinter real(warehouse.path());
        // The instance is taken without being shown, so the box watcher is already polling when
        // showModeless starts the load.
        frmLeltar& w = frmLeltar::instance();
        const KeyInFirstBox box(key, [&] { return w.Progress() && w.Progress()->isVisible(); });
        w.showModeless();
        // At least one box came up during the load; only the first is checked.
        ASSERT_FALSE(box.texts.isEmpty());
        EXPECT_TRUE(box.texts[0].startsWith(QString::fromUtf8("Az adatbázis nem nyitható meg!"))) << box.texts[0].toStdString();
        EXPECT_TRUE(box.holderWasUp) << "the box came up over the progress window";
        EXPECT_TRUE(box.closedByKey) << "the key went past the box";
        w.unload();
    }
}

// The article window: opening and the table check, OK with its computed prices, the new
// article, save and exit, the component box, the photo, the pallet weight, and the bound
// boxes' guard, focus colours and key filters.
#include "ArticleFixture.h"
#include "EngineTestAccess.h"
#include "Format.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

using engine::Value;
using ui::Icon;

namespace {

// Adds nothing to ArticleFixture; it exists so that these tests run under their own suite name
// through TEST_F.
class CikkszamformTest : public ArticleFixture {};

// Expected title of the message that a refused OK save shows; it is checked in the refused-save
// test below.
const QString UpdateDorvalin = QStringLiteral("UPDATE hiba! Valószínűleg futtatni kell a Dorvalin programot!");

} // namespace

TEST_F(CikkszamformTest, OpensOnTheFirstArticleInItsDesignState)
{
    // A1 comes first and has an explicit Null photo path, so the opening must cope with a missing
    // picture. B2 gives the table a second row, which shows that the window picks the first row
    // rather than the only one.
    cikk("A1", QStringLiteral("Alma"), {{"FotoPath", QString()}});
    cikk("B2", QStringLiteral("Körte"));
    cikkszamform& w = ablak();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Cikkszámtörzs készlettel - Palmorin - Velquarin"));
    EXPECT_EQ(w.Text1.text(), "A1");
    // The caption and the enabled, hidden and visible states checked below are the window's state
    // at opening, before any article is edited.
    EXPECT_EQ(w.CikkNyomDatum->text(), QStringLiteral("Engedélyezendő cikkszámok"));
    EXPECT_FALSE(w.CikkKiadas->isEnabled());
    EXPECT_FALSE(w.SegedletC->isEnabled());
    EXPECT_TRUE(w.DBGrid2.isHidden());
    EXPECT_TRUE(w.ProgressBar1->isHidden());
    EXPECT_FALSE(w.Text38.isEnabled());
    EXPECT_TRUE(w.Text39.isEnabled());
    // There are 44 columns, and the last one (index 43) is bound to the component flag that the
    // component-box test uses. Any change to the grid's column list shows up here.
    EXPECT_EQ(w.DBGrid1.columnCount(), 44);
    EXPECT_EQ(w.DBGrid1.columnField(43), QStringLiteral("BeépülöAnyag"));
    // regiMegnevezes holds the description of the current article at opening, which is "Alma" for
    // A1.
    EXPECT_EQ(w.regiMegnevezes(), QStringLiteral("Alma"));
    // A table with rows and readable service parameters opens without any message.
    EXPECT_EQ(d.messageCount(), 0);
    // The pallet weight of the service parameters stands beside its caption.
    EXPECT_EQ(w.Label18.text(), "25");
}

TEST_F(CikkszamformTest, WithoutServiceParametersThePalletLabelStaysEmptyAfterTheEnginesMessage)
{
    cikk("A1", QStringLiteral("Alma"));
    // Dropping the table from regiszt.mdb makes the pallet weight unreadable, while the article
    // table stays intact.
    engine::Database::open(QStringLiteral("regiszt.mdb"))->execute(QStringLiteral("drop table [SzervizParameter]"));
    cikkszamform& w = ablak();
    // ASSERT rather than EXPECT, so that lastMessage() below reads the engine's message and not an
    // empty record.
    ASSERT_EQ(d.messageCount(), 1);
    EXPECT_TRUE(d.lastMessage().text.contains(QStringLiteral("SzervizParameter"))) << d.lastMessage().text.toStdString();
    EXPECT_TRUE(w.Label18.text().isEmpty());
    EXPECT_EQ(w.Text1.text(), "A1") << "the window works on";
}

TEST_F(CikkszamformTest, AnEmptyTableIsReportedOnceAndTheWindowOpensOnABlankArticle)
{
    // There is no cikk() call, so the article table starts empty.
    cikkszamform& w = ablak();
    ASSERT_EQ(d.messageCount(), 1);
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Törzsadat hiba! Nincs cikkszámtörzs felvéve!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! Hiba: cikkszám"));
    // The warning does not stop the window from showing.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(cikkDarab(), 1) << "the first article can be entered at once";

    // The check runs once per run: a later opening says nothing more.
    w.unload();
    // Reopening after unload() goes through the same opening path, but neither the message count
    // nor the row count grows.
    w.showModal();
    EXPECT_EQ(d.messageCount(), 1);
    EXPECT_EQ(cikkDarab(), 1);
}

TEST_F(CikkszamformTest, AnUnreadableArticleTableEndsTheProgram)
{
    // Removing the file makes the article table unreadable before the window can open it.
    QFile::remove(wh.file("betarol.mdb"));
    bool vege = false;
    // The hook records the end of the program instead of ending the test process.
    d.onEndProgram = [&](int) { vege = true; };
    // Only instance() is called, with no showModal(): creating the window is enough to reach the
    // failure.
    cikkszamform::instance();
    EXPECT_TRUE(vege);
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Lemezhiba, nem található az adatbázis! A program kilép!"));
    // Only the start of the title is pinned, and whatever follows the prefix is not checked.
    EXPECT_TRUE(d.lastMessage().title.startsWith(QStringLiteral("SÚLYOS HIBA! Értesítse a fejlesztőket! Tel-FAX: ")));
    EXPECT_EQ(d.lastMessage().icon, Icon::Critical);
}

TEST_F(CikkszamformTest, OkComputesTheGrossPriceAndTheStockValueAndStoresThem)
{
    // Each case holds typed net price, VAT and stock, the gross text the window must show and the
    // stock value it must store. The texts use a decimal comma.
    struct Case {
        const char *netto, *afa, *keszlet;
        const char* brutto;       // what the gross box shows
        double keszletErtek;
    };
    // The gross price is net × (1 + VAT/100), and the stock value is gross × stock. For example,
    // 1000 at 27 gives 1270, and 1270 × 3 = 3810. An empty VAT counts as 0 (1000 → 1000, 1000 × 2
    // = 2000). An empty net gives 0 and 0. 12,5 at 10 gives 13,75, and 13,75 × 2 = 27,5.
    const Case cases[] = {
        {"1000", "27", "3", "1270", 3810},
        {"1000", "", "2", "1000", 2000},
        {"", "27", "5", "0", 0},
        {"12,5", "10", "2", "13,75", 27.5},
    };
    // Two articles, so that OK's return to A1 is a real choice and not merely the only row.
    cikk("A1", QStringLiteral("Csavar M8"));
    cikk("B2", QStringLiteral("Anya M8"));
    cikkszamform& w = ablak();
    for (const Case& c : cases) {
        w.Text8.setText(c.netto);
        w.Text9.setText(c.afa);
        w.Text14.setText(c.keszlet);
        // Every case edits and saves the same article A1, so each case overwrites what the
        // previous one stored.
        w.OKE_Click();
        EXPECT_EQ(w.Text11.text(), c.brutto) << c.netto << "/" << c.afa;
        EXPECT_EQ(aktualis(w), "A1") << "OK returns to the article it saved";
        // NullSzam turns the expected gross text into a number here ("13,75" → 13.75, "0" → 0), so
        // the stored BRUTTO is compared with what the box shows.
        EXPECT_DOUBLE_EQ(cikkMezo("A1", "BRUTTO").asDouble(), Module1::NullSzam(QString(c.brutto)).asDouble());
        EXPECT_DOUBLE_EQ(cikkMezo("A1", QStringLiteral("KészletÉrtéke")).asDouble(), c.keszletErtek);
    }
    EXPECT_EQ(d.messageCount(), 0);
}

TEST_F(CikkszamformTest, OkSavesTheOnlyArticleOfTheTableToo)
{
    // Unlike the previous test, the table holds a single row, so OK must save without having
    // another row to move away from.
    cikk("A1", QStringLiteral("Csavar M8"));
    cikkszamform& w = ablak();
    w.Text8.setText("1000");
    w.Text9.setText("27");
    w.Text14.setText("3");
    w.OKE_Click();
    // 1000 × 1.27 = 1270, and 1270 × 3 = 3810.
    EXPECT_DOUBLE_EQ(cikkMezo("A1", "BRUTTO").asDouble(), 1270.0);
    EXPECT_DOUBLE_EQ(cikkMezo("A1", QStringLiteral("KészletÉrtéke")).asDouble(), 3810.0);
    EXPECT_EQ(d.messageCount(), 0);
}

TEST_F(CikkszamformTest, OkWithARequiredFieldEmptyShowsItsMessageAndStoresNothing)
{
    // Pointers to members let one loop blank a different required box on each pass: first Text1,
    // then Text2, then Text3.
    const std::pair<const char*, ui::BoundText cikkszamform::*> uresek[] = {
        {"Text1", &cikkszamform::Text1}, {"Text2", &cikkszamform::Text2}, {"Text3", &cikkszamform::Text3}};
    for (const auto& [ures, box] : uresek) {
        // Each pass starts from a fresh article whose stored NETTO of 100 shows later whether
        // anything was saved.
        cikk("A1", QStringLiteral("Csavar M8"), {{"NETTO", 100.0}});
        cikkszamform& w = ablak();
        (w.*box).setText(QString());
        w.Text8.setText("1000");
        w.Text9.setText("27");
        // With a net of 1000 and 27 VAT, a successful save would have replaced the stored 100.
        w.OKE_Click();
        EXPECT_EQ(d.lastMessage().text, QStringLiteral("Hiányos adat kitöltés!")) << ures;
        EXPECT_EQ(d.lastMessage().title, QStringLiteral("HIBA!"));
        EXPECT_EQ(w.Text11.text(), "1270") << "the gross box shows the new price all the same";
        // NETTO is still 100, so the required-field message stopped the save even though the gross
        // box was recomputed.
        EXPECT_DOUBLE_EQ(betarol()->scalar(QStringLiteral("select NETTO from [Cikkszám]")).asDouble(), 100.0) << ures;
        // The window, the table and the dialog record are all reset, so that the next pass opens a
        // new window on a single new A1.
        ui::Forms::clear();
        betarol()->execute(QStringLiteral("delete from [Cikkszám]"));
        d.clearRecord();
    }
}

TEST_F(CikkszamformTest, OkWhoseSaveIsRefusedReportsItAndKeepsWhatWasTyped)
{
    cikk("A1", QStringLiteral("Csavar M8"));
    cikk("B2", QStringLiteral("Anya M8"));
    cikkszamform& w = ablak();
    w.Text2.setText(QStringLiteral("Csavar M10"));
    // The next Update on the Cikkszám table fails as Locked. Only that one attempt fails, which is
    // why the second OK below succeeds.
    engine::test_hooks::failNext(engine::test_hooks::Operation::Update, engine::ErrorKind::Locked,
                                 QStringLiteral("Cikkszám"));
    w.OKE_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("A rekord még nem menthető! Próbálja újra!"));
    EXPECT_EQ(d.lastMessage().title, UpdateDorvalin);
    // The typed description survives the refusal, and the stored one below stays as it was.
    EXPECT_EQ(w.Text2.text(), QStringLiteral("Csavar M10"));
    EXPECT_EQ(aktualis(w), "A1");
    EXPECT_EQ(cikkMezo("A1", QStringLiteral("megnevezés")).asText(), QStringLiteral("Csavar M8"));

    w.OKE_Click();   // the next try saves it
    EXPECT_EQ(cikkMezo("A1", QStringLiteral("megnevezés")).asText(), QStringLiteral("Csavar M10"));
    // The only message is the one about the refusal; the successful retry says nothing.
    EXPECT_EQ(d.messageCount(), 1);
}

TEST_F(CikkszamformTest, NewArticleAddsARowWithOnlyTheTwoWarrantyDatesFilled)
{
    cikk("A1", QStringLiteral("Csavar M8"));
    cikkszamform& w = ablak();
    // Two clicks give two new rows, which together with A1 make three.
    w.UjCikkC_Click();
    w.UjCikkC_Click();
    EXPECT_EQ(cikkDarab(), 3);
    // The new rows are the ones without an article number, and a snapshot lists them without
    // touching the window's recordset.
    auto rs = betarol()->openRecordset(QStringLiteral("select * from [Cikkszám] where [cikkszám] is null"), {},
                                       engine::OpenMode::Snapshot);
    ASSERT_EQ(rs->recordCount(), 2);
    for (; !rs->eof(); rs->moveNext()) {
        // Both warranty dates are set to today, while the description and quantity stay Null.
        EXPECT_EQ(rs->value("GaranciaKezd").asDateTime().date(), QDate::currentDate());
        EXPECT_EQ(rs->value("GARANCIALE").asDateTime().date(), QDate::currentDate());
        EXPECT_TRUE(rs->value(QStringLiteral("megnevezés")).isNull());
        EXPECT_TRUE(rs->value("MENNYISEG").isNull());
    }
    // Of three rows, the window stands at position 2, which is the second new row rather than A1.
    EXPECT_EQ(w.Cikkszam.rs().absolutePosition(), 2) << "the window stands on the new article";
    // A new row has no photo path, so the frame is cleared.
    EXPECT_TRUE(w.Image1->pixmap().isNull());

    // A Locked AddNew is reported, and the row count stays at three.
    engine::test_hooks::failNext(engine::test_hooks::Operation::AddNew, engine::ErrorKind::Locked,
                                 QStringLiteral("Cikkszám"));
    w.UjCikkC_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("A tábla jelenleg zárolt! Lépjen vissza és próbálja újra!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("Az ADDNEW hibáról kérem értesítse a fejlesztőket!"));
    EXPECT_EQ(cikkDarab(), 3);
}

TEST_F(CikkszamformTest, SaveAndExitSavesAndClosesEvenAfterTheRequiredFieldMessage)
{
    cikk("A1", QStringLiteral("Csavar M8"));
    cikkszamform& w = ablak();
    // The typed stock of 12 is only in the box until save and exit stores it.
    w.Text14.setText("12");
    w.Kilepes_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_DOUBLE_EQ(cikkMezo("A1", "MENNYISEG").asDouble(), 12.0);

    // The same window object is shown again after it was unloaded.
    w.showModal();
    // The description is required, so the message appears, yet the window still unloads.
    w.Text2.setText(QString());
    w.Kilepes_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Hiányos adat kitöltés!"));
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(CikkszamformTest, ClosingByTheFrameRunsSaveAndExitOnce)
{
    cikk("A1", QStringLiteral("Csavar M8"));
    cikkszamform& w = ablak();
    w.Text8.setText("200");
    w.Text9.setText("27");
    // A close from the window frame, not a click on the exit button.
    w.close();
    EXPECT_FALSE(w.isLoaded());
    // 200 × 1.27 = 254, so the gross computation of OK ran as part of the close.
    EXPECT_DOUBLE_EQ(cikkMezo("A1", "BRUTTO").asDouble(), 254.0) << "save and exit ran OK";
}

TEST_F(CikkszamformTest, TheComponentBoxEnablesTheNormFieldsAndStockFillsTheQuantity)
{
    // A1 holds stock 12.5 and is not yet a component. B2 is already flagged as a component. C3 is
    // neither, and it shows what leaving the flagged rows does.
    cikk("A1", QStringLiteral("Fülke"), {{"MENNYISEG", 12.5}});
    cikk("B2", QStringLiteral("Ajtó"), {{QStringLiteral("BeépülöAnyag"), true}});
    cikk("C3", QStringLiteral("Kötél"));
    cikkszamform& w = ablak();
    // Ticking the box enables the norm box Text38 and the Command7 button. Text39 was already
    // enabled at opening.
    w.Check1.setChecked(true);
    EXPECT_TRUE(w.Text38.isEnabled());
    EXPECT_TRUE(w.Text39.isEnabled());
    EXPECT_TRUE(w.Command7->isEnabled());
    // Command7 copies the stock quantity 12.5 into Text39, which shows it with a decimal comma.
    w.Command7_Click();
    EXPECT_EQ(w.Text39.text(), "12,5");

    // B2's stored flag keeps the norm fields enabled when the window moves onto it.
    ugras(w, "B2");
    EXPECT_TRUE(w.Text38.isEnabled());
    // C3 has no flag, so the box is cleared and every norm field is disabled again.
    ugras(w, "C3");
    EXPECT_FALSE(w.Check1.isChecked());
    EXPECT_FALSE(w.Text38.isEnabled());
    EXPECT_FALSE(w.Text39.isEnabled());
    EXPECT_FALSE(w.Command7->isEnabled());
    // The tick and the needed quantity of 12.5 reached A1's row when the window moved to B2.
    EXPECT_TRUE(cikkMezo("A1", QStringLiteral("BeépülöAnyag")).asBool()) << "saved when the row was left";
    EXPECT_DOUBLE_EQ(cikkMezo("A1", QStringLiteral("SzukségesMenny")).asDouble(), 12.5);
}

TEST_F(CikkszamformTest, ThePhotoFollowsTheArticleAndAMissingFileLeavesTheFrameEmpty)
{
    // A real 40×30 image is written to disk, so that loading it yields a non-null pixmap.
    QImage kep(40, 30, QImage::Format_RGB32);
    kep.fill(Qt::blue);
    ASSERT_TRUE(kep.save(wh.file("lift.png")));
    // A1 has a full path to an existing file, B2 a full path to a missing file, C3 only the bare
    // file name (which is still found), and D4 no path at all.
    cikk("A1", QStringLiteral("Lift"), {{"FotoPath", wh.file("lift.png")}});
    cikk("B2", QStringLiteral("Ajtó"), {{"FotoPath", wh.file("nincs.png")}});
    cikk("C3", QStringLiteral("Kötél"), {{"FotoPath", QStringLiteral("lift.png")}});
    cikk("D4", QStringLiteral("Gomb"));
    cikkszamform& w = ablak();
    // Opening on A1 loads its photo at once.
    EXPECT_FALSE(w.Image1->pixmap().isNull());

    struct Case {
        const char* cikk;
        bool kep;
    };
    // The order makes each step change the frame's state: B2 clears A1's photo, C3 loads one, D4
    // clears it again, and A1 loads it back.
    for (const Case& c : {Case{"B2", false}, Case{"C3", true}, Case{"D4", false}, Case{"A1", true}}) {
        ugras(w, c.cikk);
        // The move alone is not what the test relies on; the grid's click handler reloads the
        // photo for the new current row.
        w.DBGrid1_Click();
        EXPECT_EQ(!w.Image1->pixmap().isNull(), c.kep) << c.cikk;
    }
}

TEST_F(CikkszamformTest, TheGridsTurnLightCyanWhileFocusedAndTheArticleGridReloadsThePhoto)
{
    QImage kep(40, 30, QImage::Format_RGB32);
    kep.fill(Qt::blue);
    ASSERT_TRUE(kep.save(wh.file("lift.png")));
    cikk("A1", QStringLiteral("Lift"), {{"FotoPath", QStringLiteral("lift.png")}});
    cikkszamform& w = ablak();
    // Real focus events need an active window and an event loop that runs; each qWait(20) lets the
    // queued focus events be delivered.
    w.activateWindow();
    QTest::qWait(20);
    // Reads the view's Base colour, which the focus handlers switch to the focus colour and back.
    const auto alap = [](ui::DataGrid& g) { return g.view()->palette().color(QPalette::Base); };

    // The frame is cleared first, so that a reload on focus entry can be seen.
    w.Image1->clear();
    w.DBGrid1.view()->setFocus();
    QTest::qWait(20);
    EXPECT_EQ(alap(w.DBGrid1), ui::focusColour());
    EXPECT_FALSE(w.Image1->pixmap().isNull()) << "focus entry reloads the photo";

    // DBGrid2 is hidden at opening, so it has to be shown before it can take focus.
    w.DBGrid2.show();
    w.Image1->clear();
    w.DBGrid2.view()->setFocus();
    QTest::qWait(20);
    // The first grid loses the colour as soon as focus moves to the second one.
    EXPECT_NE(alap(w.DBGrid1), ui::focusColour());
    EXPECT_EQ(alap(w.DBGrid2), ui::focusColour());
    EXPECT_FALSE(w.Image1->pixmap().isNull()) << "focus leaving reloads it too";
    // Moving focus to a text box takes the colour off the second grid as well.
    w.Text1.setFocus();
    QTest::qWait(20);
    EXPECT_NE(alap(w.DBGrid2), ui::focusColour());
}

// --- the bound boxes ------------------------------------------------------------------------

TEST_F(CikkszamformTest, KeyFiltersKeepEachBoxsCharacters)
{
    cikk("A1", QStringLiteral("Csavar"));
    cikkszamform& w = ablak();
    // Each case holds the box, the characters typed one by one, the text expected afterwards and
    // the number of beeps that refused keys caused.
    struct Case {
        const char* name;
        ui::TextBox* box;
        QString typed;
        QString result;
        int beeps;
    };
    // For Text8, "12,5.-a" drops the point, the minus sign and the letter, with 3 beeps. In Text14
    // the backspace deletes the 3, leaving "4". Text40 silently stops at eight characters. In
    // Text6 the comma beeps, and the backspace turns "8428" into "842" before the 1 is added. In
    // Text36 the backspace is itself refused, so "30" becomes "305". Text10 silently keeps one
    // character.
    const Case cases[] = {
        {"Text8 decimal", &w.Text8, "12,5.-a", "12,5", 3},
        {"Text14 decimal", &w.Text14, "3\b4", "4", 0},
        {"Text40 eight characters", &w.Text40, "123456789", "12345678", 0},
        {"Text6 digits", &w.Text6, "84,28\b1", "8421", 1},
        {"Text36 digits only", &w.Text36, "30\b5", "305", 1},
        {"Text4 guard then decimal", &w.Text4, "2,5x", "2,5", 1},
        {"Text7 decimal", &w.Text7, "1,2a", "1,2", 1},
        {"Text1 any", &w.Text1, QStringLiteral("Áb-1,5."), QStringLiteral("Áb-1,5."), 0},
        {"Text23 any", &w.Text23, "x", "x", 0},
        {"Text28 any", &w.Text28, "q", "q", 0},
        {"Text10 one character", &w.Text10, "AB", "A", 0},
        {"Text32 any", &w.Text32, "?%", "?%", 0},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty box and a cleared beep count, so the counts belong to
        // this case alone.
        c.box->setText(QString());
        d.clearRecord();
        // Characters go through the box's key filter, as a person's typing does, rather than
        // through setText.
        gepel(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.result) << c.name;
        EXPECT_EQ(d.beeps(), c.beeps) << c.name;
    }

    // Every other box by its kind: the decimal boxes drop the point, the minus sign, letters and
    // Enter with a beep each; the free boxes take them all.
    w.Check1.setChecked(true);   // Text38 takes typing only while it is enabled
    // Each of these boxes turns "1,5.-a\r" into "1,5" with four beeps: for the point, the minus
    // sign, the letter and Enter.
    const std::pair<const char*, ui::TextBox*> decimalis[] = {
        {"Text9", &w.Text9},   {"Text11", &w.Text11}, {"Text12", &w.Text12}, {"Text15", &w.Text15},
        {"Text19", &w.Text19}, {"Text20", &w.Text20}, {"Text21", &w.Text21}, {"Text24", &w.Text24},
        {"Text26", &w.Text26}, {"Text27", &w.Text27}, {"Text39", &w.Text39},
    };
    for (const auto& [name, box] : decimalis) {
        box->setText(QString());
        d.clearRecord();
        gepel(box, "1,5.-a\r");
        EXPECT_EQ(box->text(), "1,5") << name;
        EXPECT_EQ(d.beeps(), 4) << name;
    }
    // Each of these boxes keeps "a.-" as typed, without a beep. Text38 is among them, which is why
    // Check1 was ticked above.
    const std::pair<const char*, ui::TextBox*> szabad[] = {
        {"Text2", &w.Text2},   {"Text3", &w.Text3},   {"Text5", &w.Text5},   {"Text13", &w.Text13},
        {"Text16", &w.Text16}, {"Text17", &w.Text17}, {"Text18", &w.Text18}, {"Text22", &w.Text22},
        {"Text25", &w.Text25}, {"Text29", &w.Text29}, {"Text30", &w.Text30}, {"Text31", &w.Text31},
        {"Text33", &w.Text33}, {"Text34", &w.Text34}, {"Text35", &w.Text35}, {"Text37", &w.Text37},
        {"Text38", &w.Text38},
    };
    for (const auto& [name, box] : szabad) {
        box->setText(QString());
        d.clearRecord();
        gepel(box, "a.-");
        EXPECT_EQ(box->text(), "a.-") << name;
        EXPECT_EQ(d.beeps(), 0) << name;
    }
}

TEST_F(CikkszamformTest, TheBlankRecordGuardAddsExactlyOneRowToAnEmptyTable)
{
    cikk("A1", QStringLiteral("Csavar"));
    cikkszamform& w = ablak();
    // The rows are deleted behind the window, and the requery makes its recordset see an empty
    // table.
    betarol()->execute(QStringLiteral("delete from [Cikkszám]"));
    w.Cikkszam.rs().requery();
    ASSERT_EQ(w.Cikkszam.recordCount(), 0);

    // Each handler returns true. The first adds one blank row, and the next two find a row and add
    // none, so the count stays at 1.
    EXPECT_TRUE(w.Text1_GotFocus());
    EXPECT_TRUE(w.Text2_GotFocus());
    EXPECT_TRUE(w.Text6_GotFocus());
    EXPECT_EQ(cikkDarab(), 1);
    EXPECT_TRUE(w.Cikkszam.rs().hasCurrent());
    // A direct handler call colours the box even without real focus.
    EXPECT_EQ(w.Text1.palette().color(QPalette::Base), ui::focusColour());
    EXPECT_EQ(d.messageCount(), 0);

    // The net-weight box guards before it filters its key.
    betarol()->execute(QStringLiteral("delete from [Cikkszám]"));
    w.Cikkszam.rs().requery();
    // The first key makes the guard add a row, and the letter is then refused with a beep while
    // the 7 is kept.
    gepel(&w.Text4, "x7");
    EXPECT_EQ(cikkDarab(), 1);
    EXPECT_EQ(w.Text4.text(), "7");
    EXPECT_EQ(d.beeps(), 1);
}

TEST_F(CikkszamformTest, ALockedEmptyTableMakesTheGuardReportAndLeaveTheBoxUncoloured)
{
    struct Case {
        // The handler is a pointer to member, so one loop can drive all three focus handlers.
        // Text2's expected title differs from the others only by its "FIGYELEM! " prefix.
        bool (cikkszamform::*handler)();
        const char* addTitle;
    };
    const Case cases[] = {
        {&cikkszamform::Text1_GotFocus, "Az ADDNEW hibáról kérem értesítse a fejlesztőket!"},
        {&cikkszamform::Text2_GotFocus, "FIGYELEM! Az ADDNEW hibáról kérem értesítse a fejlesztőket!"},
        {&cikkszamform::Text6_GotFocus, "Az ADDNEW hibáról kérem értesítse a fejlesztőket!"},
    };
    cikk("A1", QStringLiteral("Csavar"));
    cikkszamform& w = ablak();
    betarol()->execute(QStringLiteral("delete from [Cikkszám]"));
    w.Cikkszam.rs().requery();
    for (const Case& c : cases) {
        // One failure is armed per pass, so each handler meets exactly one refused AddNew.
        engine::test_hooks::failNext(engine::test_hooks::Operation::AddNew, engine::ErrorKind::Locked,
                                     QStringLiteral("Cikkszám"));
        d.clearRecord();
        // A refused guard returns false, beeps once and reports with a Critical icon.
        EXPECT_FALSE((w.*c.handler)());
        EXPECT_EQ(d.beeps(), 1);
        EXPECT_EQ(d.lastMessage().text, QStringLiteral("A tábla jelenleg zárolt! Lépjen vissza és próbálja újra!"));
        EXPECT_EQ(d.lastMessage().title, QString::fromUtf8(c.addTitle));
        EXPECT_EQ(d.lastMessage().icon, Icon::Critical);
    }
    // After the refusal, Text6 keeps its normal colour.
    EXPECT_NE(w.Text6.palette().color(QPalette::Base), ui::focusColour());
    // None of the refusals left a row behind.
    EXPECT_EQ(cikkDarab(), 0);

    // This time AddNew succeeds but saving the blank row is refused, which gives a different text
    // and title from the Locked AddNew.
    engine::test_hooks::failNext(engine::test_hooks::Operation::Update, engine::ErrorKind::CannotSave,
                                 QStringLiteral("Cikkszám"));
    EXPECT_FALSE(w.Text6_GotFocus());
    EXPECT_EQ(d.lastMessage().text,
              QStringLiteral("A rekord még nem menthető! Valószínűleg nincs frissítve a táblastruktúra!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! (Cikkszam update HIBA!)"));
}

TEST_F(CikkszamformTest, FocusEntryUpperCasesTheOriginFlagAndClicksTakeTheOldDescription)
{
    // The origin flag is stored as a lower-case "i".
    cikk("A1", QStringLiteral("Csavar M8"), {{"ARUKOD", "1234"}, {QStringLiteral("Származó"), "i"}});
    cikk("B2", QStringLiteral("Anya"));
    cikkszamform& w = ablak();
    // Entering the box upper-cases the flag and marks the box as changed, so leaving the row
    // stores "I", as checked at the end.
    w.Text28_GotFocus();
    EXPECT_EQ(w.Text28.text(), "I");
    EXPECT_TRUE(w.Text28.dataChanged());

    w.Text2.setText(QStringLiteral("Csavar M8x20"));
    w.Text16.setText("4321");
    // Clicking the description box takes the current description and article code as the "old"
    // values that regiMegnevezes and regiArukod return.
    w.Text2_Click();
    EXPECT_EQ(w.regiMegnevezes(), QStringLiteral("Csavar M8x20"));
    EXPECT_EQ(w.regiArukod(), "4321");

    ugras(w, "B2");
    EXPECT_EQ(cikkMezo("A1", QStringLiteral("Származó")).asText(), "I");
}

TEST_F(CikkszamformTest, RealFocusEntryRunsTheGuardColoursTheBoxAndUpperCasesTheOrigin)
{
    cikk("A1", QStringLiteral("Csavar"));
    cikkszamform& w = ablak();
    w.activateWindow();
    QTest::qWait(20);
    // The table is emptied after opening, so the guard of the first focused box has work to do.
    betarol()->execute(QStringLiteral("delete from [Cikkszám]"));
    w.Cikkszam.rs().requery();
    // Real focus entry runs the same guard and colouring as the direct handler calls above.
    w.Text2.setFocus();
    QTest::qWait(20);
    EXPECT_EQ(cikkDarab(), 1);
    EXPECT_EQ(w.Text2.palette().color(QPalette::Base), ui::focusColour());
    w.Text3.setFocus();
    QTest::qWait(20);
    // Focus on the second box finds a row already present and adds none.
    EXPECT_EQ(cikkDarab(), 1);
    EXPECT_NE(w.Text2.palette().color(QPalette::Base), ui::focusColour());
    EXPECT_EQ(w.Text3.palette().color(QPalette::Base), ui::focusColour());

    // The lower-case flag is set without focus, and real focus entry then upper-cases it.
    w.Text28.setText("n");
    w.Text28.setFocus();
    QTest::qWait(20);
    EXPECT_EQ(w.Text28.text(), "N");
    EXPECT_EQ(w.Text28.palette().color(QPalette::Base), ui::focusColour());
    EXPECT_NE(w.Text3.palette().color(QPalette::Base), ui::focusColour());
    // Neither the guard nor the focus moves raised a message.
    EXPECT_EQ(d.messageCount(), 0);
}

// The inventory line window: the differences as the count changes, the count box's checks, the
// closing question, the movements by day with their totals lines.
#include "LeltarFixture.h"
#include "frmChLeltar.h"

using queries::frmChLeltar;

namespace {

// One window at a time lives in w and is deleted in TearDown; reported collects the changed flag
// of every OnUnload in order.
class frmChLeltarTest : public LeltarFixture {
protected:
    void TearDown() override
    {
        // Deleting before the base TearDown clears the forms; w may be null after a test deleted
        // it itself.
        delete w;
        LeltarFixture::TearDown();
    }
    // Filled as the inventory window fills it.
    frmChLeltar& fill(double keszlet, const QString& nev, double egysegar, quint8 afa, const QString& me, double vke)
    {
        w = new frmChLeltar();
        // The window is created before its values are set, and the database is given only after
        // them, just before it is shown.
        w->ensureCreated();
        connect();
        w->setKeszlet(keszlet);
        w->setMegnevezes(nev);
        w->setEgysegar(egysegar);
        w->setAFA(afa);
        w->setMenny_egys(me);
        w->setVKE(vke);
        w->db = vixrakt();
        w->showModeless();
        return *w;
    }
    void connect()
    {
        QObject::connect(w, &frmChLeltar::OnUnload, [this](bool changed) { reported.push_back(changed); });
    }
    // One string per grid row, cells joined by " | ", with no-break spaces turned into plain ones
    // so the expectations can use ordinary spaces.
    QStringList gridRows()
    {
        QStringList out;
        auto* m = w->DBGrid1.model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->data(m->index(r, c), Qt::DisplayRole).toString().replace(QChar(0x00A0), ' ');
            out << cells.join(" | ");
        }
        return out;
    }

    frmChLeltar* w = nullptr;
    std::vector<bool> reported;
};

} // namespace

TEST_F(frmChLeltarTest, TheDifferencesFollowTheCount)
{
    frmChLeltar& f = fill(10, "Csavar", 150, 27, "db", 10);
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Leltár adatok - Palmorin - Velquarin"));
    EXPECT_EQ(f.Label1->text(), "Csavar");
    EXPECT_EQ(f.Label2->text(), QString::fromUtf8("Mennyiségi egység: DB\r\nÁFA kód: 27\r\nEgységár: 150\r\nKészlet: 10"));
    EXPECT_EQ(f.Text1->text(), "10");

    struct Case {
        const char* typed;
        double count, elteres, ertek, afa;
    };
    // Book stock 10, price 150, VAT 27: counting 8 gives a difference of 10 - 8 = 2, worth 2*150 =
    // 300, with 300*27/100 = 81 VAT; 12,5 gives -2.5, -375 and -101.25; 0 gives 10, 1500 and 405.
    for (const Case& c : {Case{"8", 8, 2, 300, 81}, Case{"12", 12, -2, -300, -81}, Case{"12,5", 12.5, -2.5, -375, -101.25},
                          Case{"0", 0, 10, 1500, 405}}) {
        f.Text1->setText(QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(f.ValosKeszlet(), c.count) << c.typed;
        EXPECT_DOUBLE_EQ(f.Elteres(), c.elteres) << c.typed;
        EXPECT_DOUBLE_EQ(f.ElteresErteke(), c.ertek) << c.typed;
        EXPECT_DOUBLE_EQ(f.ElteresAFA(), c.afa) << c.typed;
    }
    f.Text1->setText("8");
    EXPECT_EQ(f.Label4->text(), QString::fromUtf8("Eltérés: 2\r\nEltérés értéke: 300\r\nEltérés ÁFA tartalma:81\r\n"));

    // Letters: the message on leaving; meanwhile the last number that converted counts.
    f.Text1->setText("nyolc");
    EXPECT_EQ(f.ValosKeszlet(), 8.0);
    EXPECT_FALSE(f.Text1_LostFocus());
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().text, QString::fromUtf8("Érvénytelen szám a beviteli mezőben!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Critical);

    // Emptied and left: the count is the book stock.
    f.Text1->setText("  ");
    // Blank text counts as empty and is taken.
    EXPECT_TRUE(f.Text1_LostFocus());
    EXPECT_EQ(f.ValosKeszlet(), 10.0);
    EXPECT_EQ(f.Elteres(), 0.0);
    EXPECT_EQ(f.ElteresErteke(), 0.0);
}

TEST_F(frmChLeltarTest, AUnitPriceBelowOneForintKeepsItsValue)
{
    // Price 0.4 and a count of 90: a difference of 10 worth 10*0.4 = 4, with 4*0.27 = 1.08 VAT,
    // and the label shows 0,4 with a decimal comma.
    frmChLeltar& f = fill(100, "Alátét", 0.4, 27, "db", 100);
    EXPECT_EQ(f.Egysegar(), 0.4);
    f.Text1->setText("90");
    EXPECT_DOUBLE_EQ(f.ElteresErteke(), 4.0);
    EXPECT_DOUBLE_EQ(f.ElteresAFA(), 1.08);
    EXPECT_TRUE(f.Label2->text().contains(QString::fromUtf8("Egységár: 0,4")));
}

TEST_F(frmChLeltarTest, TheClosingQuestionTellsWhetherTheCountChanged)
{
    const QString kerdes = QString::fromUtf8("Kivánja menteni a megváltozott adatokat?");
    struct Case {
        const char* typed;
        ui::Answer answer;
        bool closes, changed;
    };
    // No closes and reports no change even with 8 typed; Cancel and an unreadable count leave the
    // window open and report nothing.
    const Case cases[] = {
        {"10", ui::Answer::Yes, true, false},    // unchanged
        {"8", ui::Answer::Yes, true, true},
        {"", ui::Answer::Yes, true, false},      // emptied: the book stock, which the line held
        {"8", ui::Answer::No, true, false},
        {"8", ui::Answer::Cancel, false, false},
        {"abc", ui::Answer::Yes, false, false},  // Yes reads the box as leaving it does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh window per case; reported and the dialog record are cleared after fill, so only
        // what the close does is checked.
        frmChLeltar& f = fill(10, "Csavar", 150, 27, "db", 10);
        reported.clear();
        dialogs.clearRecord();
        f.Text1->setText(QString::fromUtf8(c.typed));
        // The answer is scripted for this exact question; any other question fails the test
        // through the fixture.
        dialogs.answer(c.answer, kerdes);
        f.close();   // the close box
        EXPECT_EQ(dialogs.shown().front().title, QString::fromUtf8("Kilépés megerősítése"));
        EXPECT_EQ(dialogs.shown().front().buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(dialogs.shown().front().icon, ui::Icon::Question);
        EXPECT_EQ(f.isLoaded(), !c.closes);
        if (c.closes) {
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_EQ(reported[0], c.changed);
        } else {
            EXPECT_TRUE(reported.empty());
            EXPECT_EQ(f.Text1->text(), QString::fromUtf8(c.typed)) << "the window keeps its values";
            if (QString::fromUtf8(c.typed) == "abc") {
                EXPECT_EQ(dialogs.lastMessage().text, QString::fromUtf8("Érvénytelen szám a beviteli mezőben!"));
            }
        }
        // Reset to null so neither the next fill nor TearDown deletes it twice.
        delete w;
        w = nullptr;
    }

    // A line that held another count: Yes with the book stock reports a change.
    frmChLeltar& f = fill(10, "Csavar", 150, 27, "db", 7);
    reported.clear();
    // The line held 7 while the book stock is 10; the emptied box gives 10, which differs from
    // what the line held, so Yes through the button reports a change.
    f.Text1->setText("");
    dialogs.answer(ui::Answer::Yes, kerdes);
    f.Command4_Click();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0]);
    EXPECT_EQ(f.ValosKeszlet(), 10.0);
}

TEST_F(frmChLeltarTest, MovementsByDayWithTheirTotals)
{
    const QDate d1(2024, 3, 1), d2(2024, 3, 5);
    // The description holds an apostrophe; only lines of the same description and unit belong to
    // the line, so the db receipt and Alma are left out.
    receipt("O'Neil kábel", "m", 27, 100, 10, d1);
    receipt("O'Neil kábel", "m", 27, 120, 1234.5, d2);
    issue("O'Neil kábel", "m", 27, 100, 3, d2);
    receipt("O'Neil kábel", "db", 27, 100, 99, d1);   // another unit: not this line's
    receipt("Alma", "kg", 27, 50, 2, d1);

    frmChLeltar& f = fill(1241.5, "O'Neil kábel", 110, 27, "m", 1241.5);
    f.Command1_Click();
    // Day 1: 10*100 = 1000; day 5: the issue 3*100 listed as -300 before the receipt 1234.5*120 =
    // 148140.
    EXPECT_EQ(gridRows(), (QStringList{"2024. 03. 01. | 10,0 | 1 000,0", "2024. 03. 05. | -3,0 | -300,0",
                                       "2024. 03. 05. | 1 234,5 | 148 140,0"}))
        << "a day with receipts and issues gives two rows, the issue negative";
    // Receipts total 10 + 1234.5 = 1244.5 worth 1000 + 148140 = 149140.
    EXPECT_EQ(f.Label5->text().replace(QChar(0x00A0), ' '),
              QString::fromUtf8("Betárolva összesen: 1 244,5 m, 149 140,0 Ft értékben\r\n"
                                "Kitárolva összesen: 3,0 m, 300,0 Ft értékben"));

    // Issues alone, shown with a positive sign, and only the issue totals line.
    f.Command3_Click();
    EXPECT_EQ(gridRows(), QStringList{"2024. 03. 05. | 3,0 | 300,0"}) << "issues alone are positive";
    EXPECT_EQ(f.Label5->text(), QString::fromUtf8("Kitárolva összesen: 3,0 m, 300,0 Ft értékben"));

    // Deleted by hand because fill would otherwise leave the previous window behind.
    delete w;
    fill(2, "Alma", 50, 27, "kg", 2).Command1_Click();
    EXPECT_EQ(w->Label5->text(), QString::fromUtf8("Betárolva összesen: 2,0 kg, 100,0 Ft értékben\r\n"
                                                   "Kitárolva összesen:  kg,  Ft értékben"))
        << "no issues: the totals line without numbers";
    // Receipts alone give only Alma's one row; no message is shown anywhere in the test.
    w->Command2_Click();
    EXPECT_EQ(gridRows(), QStringList{"2024. 03. 01. | 2,0 | 100,0"});
    EXPECT_EQ(dialogs.messageCount(), 0);
}

// The receipt window's opening reads a screenful, not the tables: the articles and documents are
// shown from their first rows, and the grid of the lines stands on the last line and shows the
// last lines before anything is counted; the lines are counted after that paint, apart from the
// window's connection, for the grid's scroll bar. Closed, the window gives back what it read.
#include "ReceiptFixture.h"
#include "UjVixFormX.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTest>

namespace {

class UjVixFormXCountTest : public ReceiptFixture {};

// What the statement logs held when the grid was first painted, and what it showed then.
struct FirstPaint : QObject {
    FirstPaint(QWidget* viewport, const engine::test_access::StatementLog& lines, const engine::test_access::StatementLog& articles,
               QTableView* view)
        : lines_(lines), articles_(articles), view_(view)
    {
        viewport->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !painted) {
            painted = true;
            counts = lines_.containing("count(") + articles_.containing("count(");
            const QModelIndex current = view_->currentIndex();
            currentText = current.sibling(current.row(), 0).data().toString();
            lastRow = current.row() == view_->model()->rowCount() - 1;
        }
        return false;
    }
    bool painted = false;
    QStringList counts;
    QString currentText;
    bool lastRow = false;

private:
    const engine::test_access::StatementLog& lines_;
    const engine::test_access::StatementLog& articles_;
    QTableView* view_;
};

} // namespace

TEST_F(UjVixFormXCountTest, TheFirstOpeningShowsTheLastLinesBeforeAnyCountAndCountsThemAfterThePaint)
{
    // More lines than the grid's first rows and its last rows together, and lines deleted in the
    // middle, so that the last lines' places before the count are not their real ones.
    auto vixrakt = db("vixrakt.kmx");
    auto betarol = db("betarol.mdb");
    vixrakt->transaction([&] {
        for (int i = 0; i < 1000; ++i)
            vixrakt->execute(QStringLiteral("INSERT INTO BEVET (MEGNEVEZES, MENNYISEG, BEDATUM) VALUES (?, 1, ?)"),
                             {Value(QStringLiteral("Tétel %1").arg(i)), Value(QDate(2024, 1, 1).addDays(i % 30))});
        vixrakt->execute(QStringLiteral("DELETE FROM BEVET WHERE rowid BETWEEN 201 AND 300"));
        for (int i = 1; i <= 40; ++i)
            vixrakt->execute(QString::fromUtf8("INSERT INTO BeveteliBizonylat (Sorszám, EladóNeve) VALUES (?, 'Szállító')"),
                             {Value(std::int64_t(i))});
    });
    betarol->transaction([&] {
        for (int i = 0; i < 40; ++i)
            betarol->execute(QStringLiteral("INSERT INTO [Cikkszám] ([cikkszám], [megnevezés]) VALUES (?, ?)"),
                             {Value(QStringLiteral("C%1").arg(i)), Value(QStringLiteral("Cikk %1").arg(i))});
    });
    const int stored = rows("vixrakt.kmx", "BEVET");
    ASSERT_EQ(stored, 900);

    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 1 ? "a new line (Bevétel)" : "browsing (Bevétek)");
        // The first opening after the start: no window and no connection left from before.
        ui::Forms::clear();
        vixrakt.reset();
        betarol.reset();
        vixrakt = db("vixrakt.kmx");
        betarol = db("betarol.mdb");
        const int lines = rows("vixrakt.kmx", "BEVET") + mode;
        engine::test_access::StatementLog linesLog(*vixrakt), articles(*betarol);
        Module1::UjAdatMod = mode;
        UjVixFormX& w = UjVixFormX::instance();
        FirstPaint paint(w.DBGrid1.view()->viewport(), linesLog, articles, w.DBGrid1.view());
        w.showModal();
        ASSERT_TRUE(w.isLoaded());
        ASSERT_TRUE(QTest::qWaitFor([&] { return paint.painted; }));

        EXPECT_TRUE(paint.counts.isEmpty()) << paint.counts.join('\n').toStdString();
        EXPECT_TRUE(paint.lastRow);
        EXPECT_EQ(paint.currentText, mode == 1 ? QString() : QStringLiteral("Tétel 999"));
        // After the paint the lines are counted for the scroll bar, on a connection of their
        // own, and the grid stands on the last line among all of them; the window's connections
        // count nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.BevetData.rs().countPending(); }));
        EXPECT_EQ(w.DBGrid1.view()->model()->rowCount(), lines);
        EXPECT_EQ(w.DBGrid1.view()->currentIndex().row(), lines - 1);
        EXPECT_EQ(w.BevetData.rs().absolutePosition(), lines - 1);
        EXPECT_TRUE(linesLog.containing("count(").isEmpty()) << linesLog.containing("count(").join('\n').toStdString();
        EXPECT_TRUE(articles.containing("count(").isEmpty()) << articles.containing("count(").join('\n').toStdString();
        w.BevetData.rs().movePrevious();
        EXPECT_EQ(w.Text4.text(), mode == 1 ? QStringLiteral("Tétel 999") : QStringLiteral("Tétel 998"));
    }
}

TEST_F(UjVixFormXCountTest, AClosedWindowKeepsNoneOfTheRowsItReadNorItsConnections)
{
    addArticle(QStringLiteral("C1"), QStringLiteral("Csavar"), 5);
    addSupplier(QStringLiteral("Szállító Kft."));
    addLine({{"MEGNEVEZES", QStringLiteral("Csavar")}, {"MENNYISEG", 2.0}, {QStringLiteral("Készletezve"), true}});
    UjVixFormX& w = UjVixFormX::instance();
    w.showModal();
    QApplication::processEvents();
    const std::vector<ui::DataControl*> controls{&w.BevetData, &w.AruData, &w.EladoData, &w.BizData, &w.RegisztData};
    std::vector<std::weak_ptr<engine::Database>> connections;
    for (ui::DataControl* dc : controls)
        connections.push_back(dc->database());
    for (const ui::DataGrid* g : {&w.DBGrid1, &w.DBGrid2, &w.DBGrid3})
        EXPECT_GT(g->model()->rowCount(), 0);

    w.Kilepes_Click();
    ASSERT_FALSE(w.isLoaded());
    for (ui::DataControl* dc : controls) {
        SCOPED_TRACE(dc->caption().toStdString());
        EXPECT_EQ(dc->recordset(), nullptr);
        EXPECT_EQ(dc->database(), nullptr);
    }
    for (const ui::DataGrid* g : {&w.DBGrid1, &w.DBGrid2, &w.DBGrid3})
        EXPECT_EQ(g->model()->rowCount(), 0);
    for (const auto& c : connections)
        EXPECT_TRUE(c.expired()) << "no other window of the program holds a connection to the file";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.windowHandle(); })) << "its window-system window goes until the next show";

    // Opened again, the window reads its rows afresh.
    w.showModal();
    QApplication::processEvents();
    EXPECT_EQ(w.DBGrid1.model()->rowCount(), 1);
    EXPECT_EQ(w.Text4.text(), QStringLiteral("Csavar"));
}

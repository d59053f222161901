// Data grids: the header sort cycle with its tenth-click re-read, rows read only when seen,
// moving with the data control, deleting and editing where allowed.
#include "BoundControls.h"
#include "EngineTestAccess.h"
#include "DataGrid.h"
#include "DataGridTestAccess.h"
#include "Database.h"
#include "Format.h"
#include "FormBase.h"
#include "ScriptedDialogs.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <functional>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ui;
using engine::Database;
using engine::FieldType;
using engine::Value;

namespace {

// Builds a field definition. A size of 0 is passed for the types that need none.
engine::FieldDef field(const char* name, FieldType type, int size = 0)
{
    engine::FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    return f;
}

// Two hidden data controls over table sources. DBGrid1 and Text1 share Beraktarozok, so a move in
// the grid shows in the box. DBGrid2 works on Data1 alone, which lets the tests check that each
// grid counts its own header clicks.
class SupplierProbe : public FormBase {
public:
    SupplierProbe()
        : FormBase("BeraktarozokFormX")
    {
        setClientSizeTwips(12000, 6000);
        place(&DBGrid1, 120, 120, 8000, 3000);
        place(&DBGrid2, 120, 3300, 5000, 2000);
        place(&Text1, 8400, 120, 3000, 285);
        // The grids are the only way to move through the rows; the data controls' own bars are not
        // shown.
        Beraktarozok.setVisible(false);
        Data1.setVisible(false);
    }
    DataControl Beraktarozok{this, "betarol.mdb", "beraktar"};
    DataControl Data1{this, "betarol.mdb", "Orszagjel"};
    DataGrid DBGrid1{this, Beraktarozok, QString::fromUtf8("Beszállítók")};
    DataGrid DBGrid2{this, Data1};
    BoundText Text1{this, Beraktarozok, "BerNev"};
};

// A window of one grid over the rows of a source of "Tetelek".
struct ItemsWindow {
    // Members are built in the order they are declared: form, then data, then grid. So both get a
    // form that already exists, and the grid gets its data control.
    explicit ItemsWindow(const char* source)
        : data(&form, "betarol.mdb", source)
        , grid(&form, data)
    {
        form.setClientSizeTwips(9000, 6000);
        place(&grid, 0, 0, 9000, 6000);
    }
    FormBase form{"TetelekFormX"};
    DataControl data;
    DataGrid grid;
};

class DataGridTest : public ::testing::Test {
protected:
    // The suppliers go in unsorted, with recordID 1 to 4 and Aktiv left Null. Over the plain table
    // source, row 1 is Ábécé Bt. (recordID 2) and row 2 is Alma Zrt. in Eger (recordID 3), which
    // later tests edit by row number.
    void SetUp() override
    {
        db = Database::create(folder.file("betarol.mdb"));
        db->createTable("beraktar", {field("BerNev", FieldType::Text, 50), field("BerSzekhely", FieldType::Text, 40),
                                     field("recordID", FieldType::Long), field("Aktiv", FieldType::YesNo)});
        db->createTable("Orszagjel", {field("Országjel", FieldType::Text, 2), field("Ország", FieldType::Text, 40)});
        const char* names[][2] = {{"Zsák Kft.", "Győr"}, {"Ábécé Bt.", "Pécs"}, {"Alma Zrt.", "Eger"}, {"Öntvény Kft.", "Ózd"}};
        int id = 1;
        for (auto& n : names)
            db->execute(QString::fromUtf8("insert into beraktar (BerNev, BerSzekhely, recordID) values (?, ?, ?)"),
                        {Value(QString::fromUtf8(n[0])), Value(QString::fromUtf8(n[1])), Value(id++)});
        db->execute(QString::fromUtf8("insert into Orszagjel values ('HU', 'Magyarország')"));
        db->execute(QString::fromUtf8("insert into Orszagjel values ('AT', 'Ausztria')"));
    }
    void TearDown() override { Forms::clear(); }

    // Reads the display text of each row the model has now. For a grid that reads its rows when
    // they are needed, that is only the rows fetched so far.
    static QStringList column(DataGrid& g, int c)
    {
        QStringList out;
        for (int r = 0; r < g.model()->rowCount(); ++r)
            out << g.model()->data(g.model()->index(r, c), Qt::DisplayRole).toString();
        return out;
    }

    // A table "Tetelek" of rows 1..count: Sorszam i, Nev the SQL expression of i.
    void addItems(int count, const char* name)
    {
        db->createTable("Tetelek", {field("Sorszam", FieldType::Long), field("Nev", FieldType::Text, 40)});
        // A recursive CTE counts 1..count and inserts every row in one statement on the raw sqlite
        // handle. name is pasted in as an SQL expression of i, such as 'Tétel ' || i, not as a
        // value.
        const QByteArray sql = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                              "INSERT INTO \"Tetelek\" SELECT i, %2 FROM n")
                                   .arg(count)
                                   .arg(QString::fromUtf8(name))
                                   .toUtf8();
        char* err = nullptr;
        // An ASSERT here returns only from addItems, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test.
        ASSERT_EQ(sqlite3_exec(engine::test_access::handle(*db), sql.constData(), nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "");
    }

    TempFolder folder;
    ScriptedDialogs dialogs;
    std::shared_ptr<Database> db;
};

} // namespace

TEST_F(DataGridTest, HeaderClicksAlternateTheOrderAndEveryTenthReadsTheTableAfresh)
{
    SupplierProbe& w = Forms::get<SupplierProbe>();
    w.load();
    // The expected order puts Á and Ö with their base letters. By code point, both would sort
    // after Z.
    const QStringList ascending = {QString::fromUtf8("Ábécé Bt."), "Alma Zrt.", QString::fromUtf8("Öntvény Kft."),
                                   QString::fromUtf8("Zsák Kft.")};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());

    for (int click = 1; click <= 11; ++click) {
        if (click == 10) {
            // Another workstation adds a supplier; only the re-read of the tenth click shows it.
            auto other = Database::openIsolated(db->path());
            other->execute("insert into beraktar (BerNev) values ('Aba Kft.')");
        }
        w.DBGrid1.clickHeader(0);
        // Clicks 1 to 9 alternate, starting ascending, so click 9 is ascending. Click 10 re-reads
        // the table and sorts ascending again, which resets the count to 0. Click 11 is then the
        // first of a new cycle: descending, and the count is left at 1.
        const bool asc = click == 10 || (click < 10 ? click % 2 == 1 : click % 2 == 0);
        QStringList expected = asc ? ascending : descending;
        if (click >= 10)
            expected.insert(asc ? 0 : expected.size(), "Aba Kft.");
        EXPECT_EQ(column(w.DBGrid1, 0), expected) << "click " << click;
        EXPECT_EQ(w.Beraktarozok.sortText(), asc ? QString("BerNev") : QString("BerNev DESC")) << "click " << click;
        // Every re-sort moves the recordset to its first row, and Text1 follows it.
        EXPECT_EQ(w.Beraktarozok.rs().absolutePosition(), 0) << "the first row of the new order is current";
        EXPECT_EQ(w.Text1.text(), expected.first());
    }
    EXPECT_EQ(w.DBGrid1.headClickCount(), 1);

    // Another column after a descending order sorts ascending by that column.
    w.DBGrid1.clickHeader(0);
    w.DBGrid1.clickHeader(1);
    EXPECT_EQ(w.Beraktarozok.sortText(), "BerSzekhely");
    // A Null shows as the empty text.
    EXPECT_EQ(column(w.DBGrid1, 1).first(), "");   // the added supplier has no seat: Null first
    EXPECT_EQ(column(w.DBGrid1, 1).at(1), "Eger");
}

// Nine clicks on DBGrid1 and one on DBGrid2 keep separate counts. Odd clicks sort ascending, so
// after nine the sort is ascending and no re-read has happened.
TEST_F(DataGridTest, EachGridCountsItsOwnHeaderClicks)
{
    SupplierProbe& w = Forms::get<SupplierProbe>();
    w.load();
    for (int i = 0; i < 9; ++i)
        w.DBGrid1.clickHeader(0);
    w.DBGrid2.clickHeader(1);
    EXPECT_EQ(w.DBGrid1.headClickCount(), 9);
    EXPECT_EQ(w.DBGrid2.headClickCount(), 1);
    EXPECT_EQ(w.Beraktarozok.sortText(), "BerNev") << "nine clicks: ascending, nothing re-read";
    w.DBGrid1.clickHeader(0);
    // The tenth click resets DBGrid1's count to 0, while DBGrid2 keeps its own sort by Ország.
    EXPECT_EQ(w.DBGrid1.headClickCount(), 0);
    EXPECT_EQ(w.Beraktarozok.sortText(), "BerNev") << "the tenth re-reads and sorts ascending again";
    EXPECT_EQ(column(w.DBGrid2, 1), (QStringList{"Ausztria", QString::fromUtf8("Magyarország")}));
}

TEST_F(DataGridTest, ColumnsComeFromTheSourceOrFromTheDesign)
{
    SupplierProbe& w = Forms::get<SupplierProbe>();
    w.load();
    // With no design, the grid shows every field of the source, in table order, under its field
    // name.
    ASSERT_EQ(w.DBGrid1.columnCount(), 4);
    EXPECT_EQ(w.DBGrid1.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "recordID");
    EXPECT_EQ(w.DBGrid1.caption(), QString::fromUtf8("Beszállítók"));

    // A designed column names a field and may give a caption. An empty caption shows the field
    // name, as the second header shows.
    w.DBGrid2.setColumns({{QString::fromUtf8("Ország"), QString::fromUtf8("Ország neve"), 2000, false},
                          {QString::fromUtf8("Országjel"), {}, 0, false}});
    ASSERT_EQ(w.DBGrid2.columnCount(), 2);
    EXPECT_EQ(w.DBGrid2.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Ország neve"));
    EXPECT_EQ(w.DBGrid2.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Országjel"));
    EXPECT_EQ(column(w.DBGrid2, 0).first(), QString::fromUtf8("Magyarország"));
    // The sort uses the column's field, not its caption or its place in the design.
    w.DBGrid2.clickHeader(0);
    EXPECT_EQ(w.Data1.sortText(), QString::fromUtf8("Ország")) << "a designed column sorts by its field";
}

TEST_F(DataGridTest, TheGridAndTheDataControlMoveTogether)
{
    SupplierProbe& w = Forms::get<SupplierProbe>();
    // Mouse clicks need a view on screen, so the checks run while the window is shown modally. The
    // handler unloads the window to end the modal loop.
    dialogs.onModal({}, [&](FormBase&) {
        int clicks = 0, doubleClicks = 0;
        QObject::connect(&w.DBGrid1, &DataGrid::click, [&] { ++clicks; });
        QObject::connect(&w.DBGrid1, &DataGrid::dblClick, [&] { ++doubleClicks; });
        QTableView* view = w.DBGrid1.view();
        const QRect cell = view->visualRect(view->model()->index(2, 0));
        // A click on a cell moves the shared recordset to that row, so Text1 shows it, and raises
        // the grid's own click signal.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(w.Beraktarozok.rs().absolutePosition(), 2);
        EXPECT_EQ(w.Text1.text(), "Alma Zrt.");
        EXPECT_EQ(clicks, 1);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(doubleClicks, 1);

        // A move made in code takes the view's current row with it.
        w.Beraktarozok.rs().moveLast();
        EXPECT_EQ(view->currentIndex().row(), 3);
        w.unload();
    });
    w.showModal();
}

TEST_F(DataGridTest, DelDeletesTheCurrentRowOnlyWhereAllowed)
{
    SupplierProbe& w = Forms::get<SupplierProbe>();
    w.load();
    // Row 1 is Ábécé Bt.
    w.Beraktarozok.rs().setAbsolutePosition(1);
    QTableView* view = w.DBGrid1.view();

    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(w.Beraktarozok.recordCount(), 4) << "deleting is off by default";

    w.DBGrid1.setAllowDelete(true);
    bool allow = false;
    // When beforeDelete returns false, the delete is cancelled even though deleting is allowed.
    w.DBGrid1.beforeDelete = [&] { return allow; };
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(w.Beraktarozok.recordCount(), 4);
    allow = true;
    QTest::keyClick(view, Qt::Key_Delete);
    // The row goes from the table itself, and the row after it becomes current.
    EXPECT_EQ(w.Beraktarozok.recordCount(), 3);
    EXPECT_EQ(db->scalar(QString::fromUtf8("select count(*) from beraktar where BerNev = 'Ábécé Bt.'")).asInt(), 0);
    EXPECT_EQ(w.Text1.text(), "Alma Zrt.") << "the next row becomes current";
}

TEST_F(DataGridTest, EditableCellsWriteTheirFieldAndReadOnlyOnesRefuse)
{
    SupplierProbe& w = Forms::get<SupplierProbe>();
    w.load();
    RecordsetModel* m = w.DBGrid1.model();
    // Editing needs setAllowUpdate. The last member of a designed column marks it read-only, as
    // BerNev is here.
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable) << "updates are off by default";

    w.DBGrid1.setAllowUpdate(true);
    w.DBGrid1.setColumns({{"BerNev", {}, 0, true}, {"BerSzekhely", {}, 0, false}, {"Aktiv", {}, 0, false}});
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    // Row 1 is recordID 2. setData writes the field at once and leaves the recordset on the row it
    // wrote.
    EXPECT_TRUE(m->setData(m->index(1, 1), QString::fromUtf8("Szeged"), Qt::EditRole));
    // The yes/no column takes a check state rather than text.
    EXPECT_TRUE(m->setData(m->index(1, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(db->scalar(QString::fromUtf8("select BerSzekhely from beraktar where recordID = 2")).asText(), "Szeged");
    EXPECT_TRUE(db->scalar(QString::fromUtf8("select Aktiv from beraktar where recordID = 2")).asBool());
    EXPECT_EQ(w.Beraktarozok.rs().absolutePosition(), 1);
    EXPECT_EQ(m->data(m->index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    int typed = 0;
    // Each key typed into the grid reaches this handler once, with the key passed by reference.
    w.DBGrid1.setKeyPress([&](int& key) {
        ++typed;
        key = 0;
    });
    QTest::keyClick(w.DBGrid1.view(), Qt::Key_X);
    EXPECT_EQ(typed, 1);
}

TEST_F(DataGridTest, ATextCellKeepsALongDigitStringAsTypedWhereANumberCellRefusesIt)
{
    SupplierProbe& w = Forms::get<SupplierProbe>();
    w.load();
    w.DBGrid1.setAllowUpdate(true);
    RecordsetModel* m = w.DBGrid1.model();
    // 24 digits is more than a Long can hold.
    const QString bankszamla = QStringLiteral("117080012034567800000000");   // 24 digits, a bank account
    // A text field stores the digits as typed, with no conversion and no message.
    EXPECT_TRUE(m->setData(m->index(1, 1), bankszamla, Qt::EditRole));
    EXPECT_EQ(db->scalar(QString::fromUtf8("select BerSzekhely from beraktar where recordID = 2")).asText(), bankszamla);
    EXPECT_EQ(dialogs.messageCount(), 0);

    // The same digits are no number a number column holds exactly.
    EXPECT_FALSE(m->setData(m->index(1, 2), bankszamla, Qt::EditRole));
    EXPECT_EQ(db->scalar(QString::fromUtf8("select recordID from beraktar where BerNev = 'Ábécé Bt.'")).asInt(), 2);
}

TEST_F(DataGridTest, ACellEditorTakesNoMoreCharactersThanItsColumn)
{
    SupplierProbe& w = Forms::get<SupplierProbe>();
    w.load();
    // The window must be shown so that edit() can open an editor in the view.
    w.show();
    w.DBGrid1.setAllowUpdate(true);
    w.DBGrid1.setColumns({{"BerNev", {}, 0, false}, {"BerSzekhely", {}, 0, false}});
    for (const auto& [column, width] : {std::pair{0, 50}, std::pair{1, 40}}) {
        const QModelIndex cell = w.DBGrid1.model()->index(0, column);
        w.DBGrid1.view()->setCurrentIndex(cell);
        w.DBGrid1.view()->edit(cell);
        auto* editor = w.DBGrid1.view()->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor) << column;
        // The editor's length limit is the field size from SetUp: 50 for BerNev, 40 for
        // BerSzekhely.
        EXPECT_EQ(editor->maxLength(), width);
        // closeEditor is called by name with RevertModelCache, so nothing is written. The editor
        // is then deleted at once, so the next round's findChild cannot return it.
        QMetaObject::invokeMethod(w.DBGrid1.view(), "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
        delete editor;
    }
}

TEST_F(DataGridTest, AGridOver100000RowsReadsOnlyTheRowsOnScreen)
{
    ASSERT_NO_FATAL_FAILURE(addItems(100000, "'Tétel ' || i"));
    ItemsWindow w("Tetelek");
    DataControl& data = w.data;
    DataGrid& grid = w.grid;
    // After showing the window, qWait gives the event loop time to paint and fetch.
    w.form.showModeless();
    QTest::qWait(20);

    // The table is not counted to show its first rows: the grid shows a first step of them.
    EXPECT_GE(grid.model()->rowCount(), 100);
    EXPECT_LT(grid.model()->rowCount(), 100000);
    // rowsRead counts the rows the grid has actually read, which is fewer than the rows the model
    // reports.
    EXPECT_GT(ui::test_access::rowsRead(grid), 0);
    EXPECT_LT(ui::test_access::rowsRead(grid), 100);

    // Moving to the last row makes the model report every row. It reads only the rows near the
    // end, so fewer than 200 rows are read in all.
    data.rs().moveLast();
    QTest::qWait(20);
    EXPECT_EQ(grid.model()->rowCount(), 100000);
    EXPECT_EQ(grid.view()->currentIndex().row(), 99999);
    EXPECT_EQ(grid.model()->data(grid.model()->index(99999, 1), Qt::DisplayRole).toString(),
              QString::fromUtf8("Tétel 100000"));
    EXPECT_LT(ui::test_access::rowsRead(grid), 200) << "jumping to the end reads the rows there, not the ones between";
    w.form.unload();
}

TEST_F(DataGridTest, AGridOverALargeSortedSetShowsItsRowsAsTheyAreScrolledTo)
{
    // Names in the opposite order of the rows, so that the sort is not the row order.
    ASSERT_NO_FATAL_FAILURE(addItems(5000, "printf('Tétel %05d', 5001 - i)"));
    ItemsWindow w("select * from Tetelek order by Nev");
    DataControl& data = w.data;
    DataGrid& grid = w.grid;
    engine::test_access::StatementLog log(*db);
    w.form.showModeless();
    QTest::qWait(20);
    ASSERT_EQ(data.database().get(), db.get());
    EXPECT_TRUE(log.containing("count(").isEmpty()) << "opening and showing the first rows counts nothing";
    const int first = grid.model()->rowCount();
    EXPECT_GE(first, 100);
    EXPECT_LT(first, 5000);
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 1), Qt::DisplayRole).toString(), QString::fromUtf8("Tétel 00001"));

    // Scrolled to the end of the rows shown, the grid shows the next step of them.
    grid.view()->scrollToBottom();
    QTest::qWait(20);
    const int more = grid.model()->rowCount();
    EXPECT_GT(more, first);
    EXPECT_LT(more, 5000);
    // Fetching more rows still leaves the total unknown.
    EXPECT_FALSE(data.recordset()->recordCountKnown());

    // The recordset moving to its last row takes the grid there.
    data.rs().moveLast();
    QTest::qWait(20);
    EXPECT_EQ(grid.model()->rowCount(), 5000);
    EXPECT_EQ(grid.view()->currentIndex().row(), 4999);
    EXPECT_EQ(grid.model()->data(grid.model()->index(4999, 1), Qt::DisplayRole).toString(), QString::fromUtf8("Tétel 05000"));

    // A requery starts again with the first rows; a count asked anyway shows every row at the
    // next move.
    data.rs().requery();
    QTest::qWait(20);
    // Requery goes back to the first step of rows and to row 0.
    EXPECT_EQ(grid.model()->rowCount(), first);
    EXPECT_EQ(grid.view()->currentIndex().row(), 0);
    // Asking for recordCount counts every row, so the next move lets the model report all 5000.
    EXPECT_EQ(data.rs().recordCount(), 5000);
    data.rs().moveNext();
    EXPECT_EQ(grid.model()->rowCount(), 5000);
    EXPECT_EQ(grid.view()->currentIndex().row(), 1);
    w.form.unload();
}

TEST_F(DataGridTest, AGridOnTheLastRowsShowsThemBeforeAnyCountAndCountsThemAfterThePaint)
{
    // Rows deleted in the middle: before the count the last rows stand 1000 places too far down.
    ASSERT_NO_FATAL_FAILURE(addItems(100000, "'Tétel ' || i"));
    // 1000 rows go, leaving 99000. Tétel 100000 is then row 98999, and Tétel 99999 is row 98998.
    db->execute(QStringLiteral("DELETE FROM Tetelek WHERE rowid BETWEEN 50001 AND 51000"));
    ItemsWindow w("Tetelek");
    DataGrid& grid = w.grid;
    engine::test_access::StatementLog log(*db);
    w.form.load();
    w.data.rs().moveLast();

    // Captures, at the first paint of the grid's viewport, how many count statements have run and
    // the Nev of the current row. counts starts at -1 to mean not painted yet. The filter returns
    // false, so painting goes on as usual.
    struct FirstPaint : QObject {
        engine::test_access::StatementLog* log;
        DataGrid* grid;
        int counts = -1;
        QString current;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && counts < 0) {
                counts = int(log->containing("count(").size());
                const QModelIndex i = grid->view()->currentIndex();
                current = i.sibling(i.row(), 1).data().toString();
            }
            return false;
        }
    } paint;
    paint.log = &log;
    paint.grid = &grid;
    grid.view()->viewport()->installEventFilter(&paint);
    w.form.showModeless();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint.counts >= 0; }));
    // At first paint nothing has been counted, yet the current row is already the last one.
    EXPECT_EQ(paint.counts, 0);
    EXPECT_EQ(paint.current, QString::fromUtf8("Tétel 100000"));

    // Counted after the paint, on a connection of its own: the grid's rows take their places.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.model()->rowCount() == 99000; }));
    EXPECT_TRUE(log.containing("count(").isEmpty());
    EXPECT_EQ(grid.view()->currentIndex().row(), 98999);
    EXPECT_EQ(grid.model()->data(grid.model()->index(98998, 1), Qt::DisplayRole).toString(), QString::fromUtf8("Tétel 99999"));
    EXPECT_LT(ui::test_access::rowsRead(grid), 100) << "the rows shown, not the ones between";
    // paint is destroyed before w, so the filter is taken off the viewport while both still exist.
    grid.view()->viewport()->removeEventFilter(&paint);
    w.form.unload();
}

TEST_F(DataGridTest, AnUnloadedWindowLetsGoOfItsRowsItsGridsRowsAndItsConnection)
{
    ASSERT_NO_FATAL_FAILURE(addItems(1000, "'Tétel ' || i"));
    struct Case {
        const char* source;
        engine::OpenMode mode;
    };
    // One case is a plain table opened as a dynaset, the other a grouped query opened as streamed.
    // Unloading must release the rows in both.
    const Case cases[] = {{"Tetelek", engine::OpenMode::Dynaset},
                          {"select Nev, count(*) from Tetelek group by Nev order by Nev", engine::OpenMode::Streamed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ItemsWindow w(c.source);
        w.data.setOpenMode(c.mode);
        // Shown and scrolled to the bottom: the grid has read the rows it painted each time.
        w.form.showModeless();
        // The timeout is 30000 milliseconds, not the default.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui::test_access::rowsRead(w.grid) > 0; }, 30000));
        const int first = ui::test_access::rowsRead(w.grid);
        w.grid.view()->scrollToBottom();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui::test_access::rowsRead(w.grid) > first; }, 30000));
        ASSERT_GT(w.grid.model()->rowCount(), 0);

        w.form.unload();
        // Unloading drops the recordset and the connection, and empties the grid's model and its
        // read rows.
        EXPECT_EQ(w.data.recordset(), nullptr);
        EXPECT_EQ(w.data.database(), nullptr);
        EXPECT_EQ(w.grid.model()->rowCount(), 0);
        EXPECT_EQ(ui::test_access::rowsRead(w.grid), 0);
    }
}

TEST_F(DataGridTest, TheCurrentCellTextFollowsItsEditorAndACommitStoresIt)
{
    SupplierProbe& w = Forms::get<SupplierProbe>();
    w.load();
    w.DBGrid1.setAllowUpdate(true);
    QTableView* v = w.DBGrid1.view();
    v->setCurrentIndex(w.DBGrid1.model()->index(2, 1));
    // Row 2 is Alma Zrt., recordID 3, whose seat is Eger.
    EXPECT_EQ(w.DBGrid1.currentCellText(), "Eger");

    v->edit(v->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(v->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText("Vác");
    EXPECT_EQ(w.DBGrid1.currentCellText(), QString::fromUtf8("Vác")) << "what is being typed, not yet stored";
    EXPECT_EQ(db->scalar("select BerSzekhely from beraktar where recordID = 3").asText(), "Eger");

    // commitEdit writes the editor's text through the model and closes the editor.
    w.DBGrid1.commitEdit();
    EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the editor is closed";
    EXPECT_EQ(db->scalar("select BerSzekhely from beraktar where recordID = 3").asText(), QString::fromUtf8("Vác"));
    w.DBGrid1.commitEdit();   // nothing open: nothing happens
}

TEST_F(DataGridTest, AGridOverAStreamedSetReadsAScreenfulAndTheRestAsItIsScrolled)
{
    ASSERT_NO_FATAL_FAILURE(addItems(5000, "printf('Tétel %05d', 5001 - i)"));
    // Counts the rows the statement actually produces.
    static int produced = 0;
    sqlite3_create_function_v2(
        engine::test_access::handle(*db), "produced", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            ++produced;
            sqlite3_result_value(c, v[0]);
        },
        nullptr, nullptr, nullptr);
    const char* source = "select Sorszam, produced(Nev) as Nev from Tetelek";
    QStringList whole;
    // Reading the whole set first, as a snapshot, gives the statement's own order to compare the
    // grid with. produced is reset afterwards so this read does not count.
    for (auto all = db->openRecordset(QString::fromUtf8(source), {}, engine::OpenMode::Snapshot); !all->eof(); all->moveNext())
        whole << all->value(1).asText();
    ASSERT_EQ(whole.size(), 5000);

    ItemsWindow w(source);
    w.data.setOpenMode(engine::OpenMode::Streamed);
    produced = 0;
    w.form.showModeless();
    QTest::qWait(20);
    ASSERT_EQ(w.data.database().get(), db.get());
    EXPECT_GT(w.grid.model()->rowCount(), 0);
    EXPECT_LE(produced, 50) << "the first screenful, not a long step of rows nobody sees";

    // Scrolled to the bottom again and again, the grid shows every row, in the statement's order.
    for (int i = 0; i < 100 && w.grid.model()->canFetchMore({}); ++i) {
        w.grid.view()->scrollToBottom();
        QTest::qWait(5);
    }
    EXPECT_EQ(column(w.grid, 1), whole);
    EXPECT_LT(produced, 3 * 5000) << "reading to the end costs a few times the rows";
    w.form.unload();
}

// The grid's headers keep their measures between resets of the rows; the room they ask for is
// what a plain header over the same rows and captions asks for, also after the captions change.
TEST_F(DataGridTest, TheHeadersAskForTheRoomOfAPlainHeader)
{
    SupplierProbe& w = Forms::get<SupplierProbe>();
    w.load();
    QTableView* view = w.DBGrid1.view();
    // A fresh QHeaderView over the same model, with the same font, gives the reference size hint.
    const auto plainHint = [view](Qt::Orientation o) {
        QHeaderView* own = o == Qt::Horizontal ? view->horizontalHeader() : view->verticalHeader();
        QHeaderView plain(o);
        plain.setModel(view->model());
        plain.setFont(own->font());
        return plain.sizeHint();
    };
    // An empty design skips setColumns. In the first round that keeps the source's columns, and in
    // the second it keeps the previous design. Two rounds make each design follow a different one.
    const std::vector<std::vector<GridColumn>> designs = {
        {},
        {{"BerNev", QString::fromUtf8("Szállító neve"), 0, false}, {"BerSzekhely", QString::fromUtf8("Őrölt\nÜzem"), 0, false}},
        {{"BerNev", QString::fromUtf8("Szállító neve"), 0, false}, {"BerSzekhely", QString::fromUtf8("Üzem"), 0, false}},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& design : designs) {
            if (!design.empty())
                w.DBGrid1.setColumns(design);
            // refresh resets the model's rows. The hint must come out right after each reset.
            w.Beraktarozok.refresh();
            for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
                const QHeaderView* own = o == Qt::Horizontal ? view->horizontalHeader() : view->verticalHeader();
                EXPECT_EQ(own->sizeHint(), plainHint(o)) << "columns " << design.size() << ", orientation " << o;
            }
        }
    // A caption of two lines makes a taller header than one of one line.
    w.DBGrid1.setColumns(designs[1]);
    const int twoLines = view->horizontalHeader()->sizeHint().height();
    w.DBGrid1.setColumns(designs[2]);
    EXPECT_GT(twoLines, view->horizontalHeader()->sizeHint().height());
}

namespace {
// Runs `then` when the control gets the focus.
class FocusInWatch : public QObject {
public:
    FocusInWatch(QWidget* control, std::function<void()> then)
        : control_(control)
        , then_(std::move(then))
    {
        // Returning false lets the focus event carry on as usual.
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == control_ && e->type() == QEvent::FocusIn)
            then_();
        return false;
    }

private:
    QWidget* control_;
    std::function<void()> then_;
};
} // namespace

TEST_F(DataGridTest, TabAndShiftTabLeaveTheGridAndACellBeingEditedIsStored)
{
    // The window's controls in their order: the supplier grid, the country grid, the name box.
    SupplierProbe& w = Forms::get<SupplierProbe>();
    // Focus and Tab need an active window.
    w.showModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.DBGrid1.setAllowUpdate(true);
    int typed = 0;
    w.DBGrid1.setKeyPress([&](int&) { ++typed; });
    QTableView* v = w.DBGrid1.view();
    v->setFocus();
    v->setCurrentIndex(w.DBGrid1.model()->index(2, 1));

    // Tab leaves the grid for the next control instead of moving to the next cell, and Shift+Tab
    // comes back the same way.
    QTest::keyClick(v, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.DBGrid2.view());
    QTest::keyClick(w.DBGrid2.view(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &w.Text1);
    QTest::keyClick(&w.Text1, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(w.DBGrid2.view(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), v);
    EXPECT_EQ(v->currentIndex(), w.DBGrid1.model()->index(2, 1)) << "Tab moved within the grid";

    // From a cell being typed into, Tab and Shift+Tab alike: the cell is stored before the next
    // control has the focus, and the focus goes where the same key takes it from the grid.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;
    } cases[] = {{Qt::Key_Tab, Qt::NoModifier, "Vác"}, {Qt::Key_Backtab, Qt::ShiftModifier, "Gödöllő"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        v->setFocus();
        v->setCurrentIndex(w.DBGrid1.model()->index(2, 1));
        // First finds, with no editor open, where the key takes the focus from the grid. The edit
        // is then checked against that control.
        QTest::keyClick(v, c.key, c.modifiers);
        QWidget* next = QApplication::focusWidget();
        ASSERT_NE(next, v);
        v->setFocus();
        v->setCurrentIndex(w.DBGrid1.model()->index(2, 1));

        v->edit(v->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(v->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(c.typed));
        QString storedWhenLeft;
        {
            // The watch lives only for the key press, so it reads the stored seat at the moment
            // the next control gets the focus. Row 2 is recordID 3.
            const FocusInWatch watch(next, [&] {
                storedWhenLeft = db->scalar("select BerSzekhely from beraktar where recordID = 3").asText();
            });
            QTest::keyClick(editor, c.key, c.modifiers);
        }
        EXPECT_EQ(QApplication::focusWidget(), next);
        EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the editor stayed open";
        EXPECT_EQ(v->currentIndex(), w.DBGrid1.model()->index(2, 1)) << "the key moved within the grid";
        EXPECT_EQ(storedWhenLeft, QString::fromUtf8(c.typed)) << "the cell was not stored when the next control had the focus";
    }
    // The handler counts every key it receives, so 0 shows that no Tab or Shift+Tab ever reached
    // it.
    EXPECT_EQ(typed, 0) << "Tab reached the grid's key press handler as a typed character";
}

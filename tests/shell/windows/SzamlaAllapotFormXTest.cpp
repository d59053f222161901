// The invoicing-state view: issue lines split by their invoiced flag, shown read-only.
#include "ShellTest.h"

#include "SzamlaAllapotFormX.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <optional>

using engine::Value;

namespace {
class SzamlaAllapotFormXTest : public ShellTest {
protected:
    static QStringList nevek(ui::DataGrid& g)
    {
        QStringList out;
        QAbstractItemModel* m = g.view()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        out.sort();
        return out;
    }

    // The description of every line of a grid in the order it shows them, scrolled to its end as
    // a user scrolls.
    static QStringList sorban(ui::DataGrid& g)
    {
        QAbstractItemModel* m = g.view()->model();
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }

    // Issue lines with these invoiced flags, in this order; each line's description and article
    // number are its number, "Sor 0001" on.
    static void sorok(const std::vector<std::optional<QString>>& jelzok)
    {
        auto db = engine::Database::open(QStringLiteral("vixrakt.kmx"));
        db->transaction([&] {
            int n = 0;
            for (const auto& j : jelzok) {
                const QString nev = QStringLiteral("Sor %1").arg(++n, 4, 10, QLatin1Char('0'));
                db->execute(QStringLiteral("insert into KIVET (MEGNEVEZES, SZAMLAZVA, Cikkszám) values (?, ?, ?)"),
                            {Value(nev), j ? Value(*j) : Value::null(), Value(nev)});
            }
        });
    }

    // What the window's statements return read as the table lies, with no index at all: the lines
    // the window showed before the flag had an index, in that order.
    static QStringList tablaSorrendben(const char* where)
    {
        auto db = engine::Database::open(QStringLiteral("vixrakt.kmx"));
        sqlite3* h = engine::test_access::handle(*db);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("SELECT MEGNEVEZES FROM KIVET NOT INDEXED WHERE ") + where + " ORDER BY rowid";
        EXPECT_EQ(sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        QStringList out;
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

    // Flags that compare alike or nearly alike, letter case and accents, spaces, Null, in an
    // order where the lines of one value are not together: a read through the flag's index in
    // the index's order would show them otherwise.
    static std::vector<std::optional<QString>> csapdak(int darab)
    {
        const std::optional<QString> ertekek[] = {QStringLiteral("N"), QStringLiteral("I"), QString(""), QStringLiteral("i"),
                                                  QStringLiteral("n"), std::nullopt, QString::fromUtf8("Í"), QStringLiteral(" "),
                                                  QStringLiteral("I "), QStringLiteral("N "), QStringLiteral("X"), QStringLiteral("0"),
                                                  QString::fromUtf8("Ñ"), QStringLiteral("IN")};
        const int k = int(std::size(ertekek));
        std::vector<std::optional<QString>> out;
        for (int i = 0; i < darab; ++i)
            out.push_back(ertekek[(i * 5 + i / k) % k]);
        return out;
    }
};

const char* const NincsSzamlazva = "SZAMLAZVA = 'N' OR SZAMLAZVA = ''";
const char* const Szamlazva = "SZAMLAZVA = 'I'";
} // namespace

TEST_F(SzamlaAllapotFormXTest, LinesAreSplitByTheirInvoicedFlag)
{
    const struct {
        const char* nev;
        Value szamlazva;
        const char* cikkszam;
    } sorok[] = {
        {"Nem számlázott", Value("N"), "C-1"},
        {"Üres jelző", Value(""), "C-2"},
        {"Számlázott", Value("I"), "C-3"},
        {"Nincs jelző", Value::null(), "C-4"},
        {"Más jelző", Value("X"), "C-5"},
    };
    for (const auto& s : sorok)
        futtat("vixrakt.kmx", QString::fromUtf8("insert into KIVET (MEGNEVEZES, SZAMLAZVA, Cikkszám) values (?, ?, ?)"),
               {Value(QString::fromUtf8(s.nev)), s.szamlazva, Value(s.cikkszam)});

    SzamlaAllapotFormX& f = SzamlaAllapotFormX::instance();
    f.showModal();
    EXPECT_EQ(nevek(f.DBGrid1), (QStringList{"Nem számlázott", QString::fromUtf8("Üres jelző")}));
    EXPECT_EQ(nevek(f.DBGrid2), QStringList{QString::fromUtf8("Számlázott")});
    EXPECT_EQ(f.Label2.text(), "C-3");
    EXPECT_TRUE(f.Label1.text() == "C-1" || f.Label1.text() == "C-2");

    for (ui::DataGrid* g : {&f.DBGrid1, &f.DBGrid2}) {
        ASSERT_EQ(g->columnCount(), 32);
        EXPECT_EQ(g->view()->model()->headerData(2, Qt::Horizontal).toString(), "TIPUS");
        EXPECT_EQ(g->columnField(2), "GKTIPUS");
        EXPECT_EQ(g->columnField(31), QString::fromUtf8("Készletezve"));
    }
    EXPECT_EQ(f.DBGrid1.caption(), QString::fromUtf8("NINCS SZÁMLÁZVA"));
    EXPECT_EQ(f.DBGrid2.caption(), QString::fromUtf8("SZÁMLÁZOTT"));
    f.Kilepes->trigger();
    EXPECT_FALSE(f.isLoaded());
}

TEST_F(SzamlaAllapotFormXTest, NothingCanBeEditedDeletedOrSorted)
{
    futtat("vixrakt.kmx", "insert into KIVET (MEGNEVEZES, SZAMLAZVA) values ('B', 'N')");
    futtat("vixrakt.kmx", "insert into KIVET (MEGNEVEZES, SZAMLAZVA) values ('A', 'N')");
    SzamlaAllapotFormX& f = SzamlaAllapotFormX::instance();
    f.showModal();
    QTableView* v = f.DBGrid1.view();
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Delete);
    QTest::keyClicks(v, "xyz");
    EXPECT_FALSE(v->model()->index(0, 0).flags() & Qt::ItemIsEditable);
    f.DBGrid1.clickHeader(0);
    EXPECT_EQ(f.SzamlazvaNincsData.sortText(), "");
    EXPECT_EQ(darab("vixrakt.kmx", "KIVET"), 2);
    EXPECT_EQ(ertek("vixrakt.kmx", "select count(*) from KIVET where MEGNEVEZES in ('A', 'B')").asInt(), 2);
    f.close();
    EXPECT_FALSE(f.isLoaded());
}

// The window's two sets stay the lines they were, in the same order, whatever the flag holds:
// "N" and "n", "I" and "i" alike, the empty text, and nothing else (no Null, no accented letter).
TEST_F(SzamlaAllapotFormXTest, EachGridShowsItsLinesInTheirEntryOrder)
{
    sorok({QStringLiteral("N"), QStringLiteral("I"), QString(""), QStringLiteral("i"), QStringLiteral("n"), std::nullopt,
           QString::fromUtf8("Í"), QStringLiteral("N"), QStringLiteral("I"), QString(""), QStringLiteral("X")});
    SzamlaAllapotFormX& f = SzamlaAllapotFormX::instance();
    f.showModal();
    EXPECT_EQ(sorban(f.DBGrid1), QStringList({"Sor 0001", "Sor 0003", "Sor 0005", "Sor 0008", "Sor 0010"}));
    EXPECT_EQ(sorban(f.DBGrid2), QStringList({"Sor 0002", "Sor 0004", "Sor 0009"}));
    EXPECT_EQ(f.Label1.text(), "Sor 0001");
    EXPECT_EQ(f.Label2.text(), "Sor 0002");
    f.SzamlazvaNincsData.rs().moveLast();
    f.SzamlazvaData.rs().moveLast();
    EXPECT_EQ(f.Label1.text(), "Sor 0010");
    EXPECT_EQ(f.Label2.text(), "Sor 0009");
    f.Kilepes->trigger();
}

// Over more lines than the grids read at opening, scrolled to the end, each grid shows exactly
// the lines of its statement read as the table lies, in that order.
TEST_F(SzamlaAllapotFormXTest, ScrolledToTheEndEachGridShowsWhatTheTableHoldsInOrder)
{
    sorok(csapdak(2000));
    const QStringList nincs = tablaSorrendben(NincsSzamlazva);
    const QStringList van = tablaSorrendben(Szamlazva);
    ASSERT_GT(nincs.size(), 257);   // beyond the first rows and the next screens read without a count
    ASSERT_GT(van.size(), 257);

    SzamlaAllapotFormX& f = SzamlaAllapotFormX::instance();
    f.showModal();
    QApplication::processEvents();
    EXPECT_EQ(sorban(f.DBGrid1), nincs);
    EXPECT_EQ(sorban(f.DBGrid2), van);
    f.SzamlazvaNincsData.rs().moveLast();
    f.SzamlazvaData.rs().moveLast();
    EXPECT_EQ(f.Label1.text(), nincs.last());
    EXPECT_EQ(f.Label2.text(), van.last());
    f.Kilepes->trigger();
}

// However few lines either set holds, the window finds them through the flag's index, never by
// reading the table (whole, or every line up to the set's last): opening, its first paint,
// scrolling to the end, and standing on the last line. A line is read by its row id once found.
TEST_F(SzamlaAllapotFormXTest, NoStatementOfTheWindowReadsTheWholeTable)
{
    sorok(csapdak(2000));
    auto db = engine::Database::open(QStringLiteral("vixrakt.kmx"));
    engine::test_access::StatementLog log(*db);
    SzamlaAllapotFormX& f = SzamlaAllapotFormX::instance();
    f.showModal();
    QApplication::processEvents();
    sorban(f.DBGrid1);
    sorban(f.DBGrid2);
    f.SzamlazvaNincsData.rs().moveLast();
    f.SzamlazvaData.rs().moveLast();
    const QStringList statements = log.containing(QStringLiteral("KIVET"));
    ASSERT_FALSE(statements.isEmpty());
    sqlite3* h = engine::test_access::handle(*db);
    for (const QString& sql : statements) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(h);
        QStringList plan;
        while (sqlite3_step(st) == SQLITE_ROW)
            plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        for (const QString& step : plan.filter(QStringLiteral(" KIVET")))
            EXPECT_TRUE(step.contains(QStringLiteral("INDEX KIVET_SZAMLAZVA (SZAMLAZVA=?")) || step.endsWith(QStringLiteral("(rowid=?)")))
                << sql.toStdString() << "\n" << plan.join(QLatin1Char('\n')).toStdString();
    }
    f.Kilepes->trigger();
}

TEST_F(SzamlaAllapotFormXTest, TabGoesFromTheUpperGridToTheLowerOneAndShiftTabBack)
{
    sorok({QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("I"), QStringLiteral("I")});
    SzamlaAllapotFormX& f = SzamlaAllapotFormX::instance();
    f.showModal();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTableView* felso = f.DBGrid1.view();
    QTableView* also = f.DBGrid2.view();
    felso->setFocus();
    felso->setCurrentIndex(felso->model()->index(0, 2));
    const QModelIndex felsoCella = felso->currentIndex();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), also) << "Tab stayed in the upper grid";
    EXPECT_EQ(felso->currentIndex(), felsoCella) << "Tab moved within the upper grid";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), felso) << "Shift+Tab did not come back to the upper grid";
    f.Kilepes_Click();
}

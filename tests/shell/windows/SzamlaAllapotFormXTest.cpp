// The invoicing-state view: issue lines split by their invoiced flag, shown read-only.
#include "ShellTest.h"

#include "SzamlaAllapotFormX.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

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
};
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

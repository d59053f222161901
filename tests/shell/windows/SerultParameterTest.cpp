// The windows that read parameter.kmx: a damaged or cut file is said where it is read, naming
// the file, and nothing is written into it. The parameter window closes; the converter opens
// without its pair table, its manual conversion needing neither the pairs nor a rate table.
#include "ShellTest.h"

#include "SzamlaParameterFormX.h"
#include "ValutavaltoFormX.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <functional>
#include <sqlite3.h>

namespace {

// Reads the whole of parameter.kmx, so that a snapshot taken after the damage can be compared with
// the file after the window has run. If the open fails, the test records a failure and gets an
// empty array.
QByteArray tartalom()
{
    QFile f(QStringLiteral("parameter.kmx"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The page that holds a table's rows.
int gyokerLap(const QString& tabla)
{
    // The file is opened read-only, so looking up the page writes nothing. Because serit calls
    // this before it damages anything, the schema is still readable here.
    sqlite3* db = nullptr;
    sqlite3_open_v2("parameter.kmx", &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?", -1, &st, nullptr);
    const QByteArray nev = tabla.toUtf8();
    sqlite3_bind_text(st, 1, nev.constData(), int(nev.size()), SQLITE_TRANSIENT);
    // Gives 0 when no table has that name. The caller asserts a value above 1, so the run stops if
    // the table is missing, and page 1, which holds the file header and the schema, is never
    // overwritten.
    const int lap = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return lap;
}

} // namespace

class SerultParameter : public ShellTest {};

TEST_F(SerultParameter, ItsReaderSaysSoNamingTheFileAndWritesNothing)
{
    // Each window under test, the table whose page gets damaged, how the window is opened, and
    // what it is expected to do after the message.
    struct Ablak {
        const char* name;
        QString tabla;
        std::function<ui::FormBase&()> nyit;
        // What the window does on after the message; none: it is closed.
        std::function<void(ui::FormBase&)> tovabb;
    };
    const Ablak ablakok[] = {
        {"the converter", QStringLiteral("Valutavalto"),
         []() -> ui::FormBase& {
             ValutavaltoFormX& w = ValutavaltoFormX::instance();
             w.showModal();
             return w;
         },
         [this](ui::FormBase& f) {
             auto& w = static_cast<ValutavaltoFormX&>(f);
             EXPECT_TRUE(d->lastMessage().text.endsWith(QString::fromUtf8(
                 "Az átváltó a valutapárok nélkül nyílik meg: a heti és a napi átváltás és a párok szerkesztése nem "
                 "használható, a kézi átváltás igen.")))
                 << d->lastMessage().text.toStdString();
             // These controls all depend on the pair table, so each of them must be disabled.
             for (QWidget* pair : std::initializer_list<QWidget*>{&w.DBGrid1, w.Command1, w.Command2, w.Command3})
                 EXPECT_FALSE(pair->isEnabled());
             EXPECT_FALSE(w.ValAdatm->isEnabled());
             EXPECT_EQ(w.DBGrid1.model()->rowCount(), 0) << "no pair read from the damaged file";
             // Manual conversion needs only the two fields: 310,5 at a rate of 1 must show 310,5.
             // It works with neither the pairs nor a rate table.
             w.Text1.setText(QStringLiteral("310,5"));
             w.Text2.setText(QStringLiteral("1"));
             w.Command4_Click();
             EXPECT_EQ(w.Label8->text(), QStringLiteral("310,5"));
             w.ValKilep_Click();
             EXPECT_FALSE(w.isLoaded());
         }},
        {"the parameter window", QStringLiteral("EmblemaPath"),
         []() -> ui::FormBase& {
             SzamlaParameterFormX& w = SzamlaParameterFormX::instance();
             w.showModal();
             return w;
         },
         {}},
    };
    struct Serules {
        const char* name;
        std::function<void(const QString& tabla)> serit;
    };
    // Two kinds of damage. The first cuts 1000 bytes off the end, leaving the last page
    // incomplete. The second overwrites the root page of the window's table with 0xA5 bytes.
    const Serules serulesek[] = {
        {"cut inside its last page",
         [](const QString&) {
             QFile f(QStringLiteral("parameter.kmx"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.resize(f.size() - 1000));
         }},
        {"the page of the window's table",
         [](const QString& tabla) {
             const int lap = gyokerLap(tabla);
             ASSERT_GT(lap, 1);
             QFile f(QStringLiteral("parameter.kmx"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // The root page number counts from 1, and the offset assumes 4096-byte pages. For
             // example, root page 3 is written from byte 8192.
             ASSERT_TRUE(f.seek(qint64(lap - 1) * 4096));
             f.write(QByteArray(4096, char(0xA5)));
         }},
    };
    // Each window meets each kind of damage, so there are four runs, each in its own fresh
    // warehouse.
    for (const Ablak& a : ablakok)
        for (const Serules& s : serulesek) {
            SCOPED_TRACE(std::string(a.name) + ", " + s.name);
            Warehouse sajat;
            d->clearRecord();
            ui::Forms::clear();
            s.serit(a.tabla);
            const QByteArray elotte = tartalom();

            ui::FormBase& w = a.nyit();

            EXPECT_EQ(w.isLoaded(), bool(a.tovabb)) << "the window works on a damaged file, or closes without need";
            // Exactly one message: the damage is reported once, where the file is read.
            ASSERT_EQ(d->messageCount(), 1);
            const QString szoveg = d->lastMessage().text;
            EXPECT_TRUE(szoveg.contains(QString::fromUtf8("parameter.kmx adatbázis sérült"))) << szoveg.toStdString();
            EXPECT_TRUE(szoveg.contains(QDir::toNativeSeparators(sajat.file("parameter.kmx")))) << szoveg.toStdString();
            if (a.tovabb)
                a.tovabb(w);
            EXPECT_TRUE(tartalom() == elotte) << "the damaged file was written";
            ui::Forms::clear();
        }
}

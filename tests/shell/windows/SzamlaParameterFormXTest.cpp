// The parameter window: the one row made when missing, the grid's key rules, the picture check,
// help and back.
#include "ShellTest.h"

#include "HelpFormX.h"
#include "SzamlaParameterFormX.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTableView>
#include <QTest>

using engine::Value;

namespace {
class SzamlaParameterFormXTest : public ShellTest {
protected:
    // Opens the single shared instance modally and checks that it is visible before the test uses
    // it.
    SzamlaParameterFormX& nyit()
    {
        SzamlaParameterFormX& f = SzamlaParameterFormX::instance();
        f.showModal();
        EXPECT_TRUE(f.isVisible());
        return f;
    }
    // Finds a grid column by its bound field rather than by its position. Returns -1 when no
    // column has that field; callers assert the result is 0 or more.
    static int oszlop(SzamlaParameterFormX& f, const QString& mezo)
    {
        for (int c = 0; c < f.DBGrid1.columnCount(); ++c)
            if (f.DBGrid1.columnField(c) == mezo)
                return c;
        return -1;
    }
};
} // namespace

TEST_F(SzamlaParameterFormXTest, OpeningOnAnEmptyTableCreatesTheRow)
{
    // A fresh warehouse starts with no row. Opening the window inserts one, with Tizedes 0 and
    // DevizaNem "Ft".
    ASSERT_EQ(darab("parameter.kmx", "EmblemaPath"), 0);
    SzamlaParameterFormX& f = nyit();
    EXPECT_EQ(darab("parameter.kmx", "EmblemaPath"), 1);
    EXPECT_EQ(ertek("parameter.kmx", "select Tizedes from EmblemaPath").asInt(), 0);
    EXPECT_EQ(ertek("parameter.kmx", "select DevizaNem from EmblemaPath").asText(), "Ft");
    EXPECT_EQ(f.DBGrid1.view()->model()->rowCount(), 1);
    EXPECT_EQ(f.DBGrid1.view()->model()->headerData(5, Qt::Horizontal).toString(), "LedrinaW path");
    // Clicking a header neither sorts the data nor counts as a head click.
    f.DBGrid1.clickHeader(0);
    EXPECT_EQ(f.EmblemaData.sortText(), "") << "no header sort";
    EXPECT_EQ(f.DBGrid1.headClickCount(), 0);
    // Closing and reopening leaves one row, because the row is only made when it is missing.
    f.Kilepes->trigger();
    f.showModal();
    EXPECT_EQ(darab("parameter.kmx", "EmblemaPath"), 1) << "made once";
    f.close();
    EXPECT_FALSE(f.isLoaded());
}

TEST_F(SzamlaParameterFormXTest, GridKeysFollowTheirColumnsRules)
{
    const QString tizedesUzenet = QString::fromUtf8("A 'Delete' gombbal törölje a számot és adja be az újat 0-3 - ig!");
    const QString peldanyUzenet = QString::fromUtf8("A 'Delete' gombbal törölje a számot és adja be az újat!");
    // Each case gives the field, the cell value stored before the key, the key code, whether the
    // key passes through, and the expected message and title. Titles are compared exactly,
    // including the trailing space of the Tizedes one.
    const struct {
        const char* mezo;
        Value cella;
        int billentyu;
        bool atmegy;
        QString uzenet;
        QString cim;
    } esetek[] = {
        {"Tizedes", Value::null(), '5', false, tizedesUzenet, QString::fromUtf8("FIGYELEM! ")},
        {"Tizedes", Value::null(), '2', true, {}, {}},
        {"Tizedes", Value(2), '3', false, {}, {}},
        {"Példányszám", Value::null(), 'a', false, peldanyUzenet, QString::fromUtf8("FIGYELEM!")},
        {"Példányszám", Value::null(), '7', true, {}, {}},
        {"Példányszám", Value(4), 8, false, {}, {}},   // Backspace in a full cell
        {"DevizaNem", Value("Ft"), 'E', false, {}, {}},
        {"DevizaNem", Value("Ft"), 8, true, {}, {}},
        {"SorszámKiegészités", Value::null(), 'x', false, {}, {}},
        {"EmblemaPath", Value::null(), 'x', true, {}, {}},
    };
    SzamlaParameterFormX& f = nyit();
    for (const auto& e : esetek) {
        SCOPED_TRACE(std::string(e.mezo) + " " + char(e.billentyu));
        d->clearRecord();
        // The value is written through the window's own recordset before the key, so the key
        // handler judges against the stored cell. For example, Tizedes holding 2 refuses '3' with
        // a beep but no message.
        engine::Recordset& rs = f.EmblemaData.rs();
        rs.edit();
        rs.setValue(QString::fromUtf8(e.mezo), e.cella);
        rs.update();
        const int c = oszlop(f, QString::fromUtf8(e.mezo));
        ASSERT_GE(c, 0);
        f.DBGrid1.view()->setCurrentIndex(f.DBGrid1.view()->model()->index(0, c));
        // The key is passed by reference, and the handler sets it to 0 to swallow it. Each refused
        // key must beep once.
        int key = e.billentyu;
        f.DBGrid1_KeyPress(key);
        EXPECT_EQ(key != 0, e.atmegy);
        EXPECT_EQ(d->beeps(), e.atmegy ? 0 : 1);
        if (e.uzenet.isEmpty()) {
            EXPECT_EQ(d->messageCount(), 0);
        } else {
            ASSERT_EQ(d->messageCount(), 1);
            EXPECT_EQ(d->lastMessage().text, e.uzenet);
            EXPECT_EQ(d->lastMessage().title, e.cim);
            EXPECT_EQ(d->lastMessage().icon, ui::Icon::Exclamation);
        }
    }
    f.Kilepes->trigger();
}

TEST_F(SzamlaParameterFormXTest, TypingIntoTheGridStoresTheValueAndDeleteEmptiesAFullCell)
{
    SzamlaParameterFormX& f = nyit();
    QTableView* v = f.DBGrid1.view();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    v->setFocus();
    v->setCurrentIndex(v->model()->index(0, oszlop(f, "Tizedes")));
    // Delete opens the editor on an empty cell.
    QTest::keyClick(v, Qt::Key_Delete);   // the cell opens empty
    auto* szerkeszto = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(szerkeszto, nullptr);
    EXPECT_EQ(szerkeszto->text(), "");
    QTest::keyClick(szerkeszto, '5');     // refused with its message
    QTest::keyClick(szerkeszto, '2');
    QTest::keyClick(szerkeszto, '1');     // the cell is full
    EXPECT_EQ(szerkeszto->text(), "2");
    // Leaving through Kilepes stores the value still in the editor.
    f.Kilepes->trigger();                  // the value being typed is stored
    EXPECT_EQ(ertek("parameter.kmx", "select Tizedes from EmblemaPath").asInt(), 2);
    EXPECT_EQ(d->messageCount(), 1);
    EXPECT_EQ(d->beeps(), 2);
}

TEST_F(SzamlaParameterFormXTest, OkChecksThatTheEmblemLoads)
{
    // A real 8x8 picture in the current folder, so that the existing-path case can load it.
    QImage kep(8, 8, QImage::Format_RGB32);
    kep.fill(Qt::blue);
    ASSERT_TRUE(kep.save("embléma.png"));
    // A Null path and an existing file pass without any message. A missing file gives one critical
    // message and one beep. The window stays open in every case.
    const struct {
        Value ut;
        bool hiba;
    } esetek[] = {
        {Value::null(), false},
        {Value(QString::fromUtf8("embléma.png")), false},
        {Value("nincs-ilyen.bmp"), true},
    };
    SzamlaParameterFormX& f = nyit();
    for (const auto& e : esetek) {
        d->clearRecord();
        // The path is changed directly in the file, and the recordset is refreshed so that
        // Command1 checks the new value.
        futtat("parameter.kmx", "update EmblemaPath set EmblemaPath = ?", {e.ut});
        f.EmblemaData.rs().refresh();
        f.Command1->click();
        ASSERT_EQ(d->messageCount(), e.hiba ? 1 : 0);
        if (e.hiba) {
            EXPECT_EQ(d->lastMessage().text, QString::fromUtf8("Hibásan adta meg a képállomány helyét és/vagy a file nevet!"));
            EXPECT_EQ(d->lastMessage().title, "HIBA! (path vagy file)");
            EXPECT_EQ(d->lastMessage().icon, ui::Icon::Critical);
            EXPECT_EQ(d->beeps(), 1);
        }
        EXPECT_TRUE(f.isVisible());
    }
    f.Kilepes->trigger();
}

TEST_F(SzamlaParameterFormXTest, HelpNamesTheWindowAndTheGridIsBackOnTheFirstRow)
{
    // Two extra rows, so that moving to the last one leaves the first row. After help, the grid
    // must be back at position 0.
    futtat("parameter.kmx", "insert into EmblemaPath (Tizedes, DevizaNem) values (1, 'Ft')");
    futtat("parameter.kmx", "insert into EmblemaPath (Tizedes, DevizaNem) values (2, 'EUR')");
    SzamlaParameterFormX& f = nyit();
    f.EmblemaData.rs().moveLast();
    d->clearRecord();
    QString kulcs = "-";
    // Runs while the help window is shown modally. It records the help key at that moment and then
    // unloads the help window.
    d->onModal("HelpFormX", [&](ui::FormBase& h) {
        EXPECT_EQ(HelpFormX::instance().RichTextBox1->toPlainText(), "");
        kulcs = Module1::SegedletKulcs;
        h.unload();
    });
    f.Segedlet->trigger();
    EXPECT_EQ(d->modalShows(), QStringList{"HelpFormX"});
    EXPECT_EQ(kulcs, "") << "the help window took the key";
    EXPECT_EQ(f.EmblemaData.rs().absolutePosition(), 0);
    f.Kilepes->trigger();
}

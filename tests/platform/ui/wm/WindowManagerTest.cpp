// Windows as a user sees them under a real window manager (run by run-under-wm.sh): a message
// box whose instruction is in its title is wide enough for the whole title, and the tariff
// window, a fixed single border without control box, cannot be maximised (some window managers,
// openbox among them, still draw the buttons they always draw; the window then keeps its size).
// Screenshots of both are left beside the test program (look-<manager>-*.png) to be viewed.
#include "Dialogs.h"
#include "Database.h"
#include "Module1.h"
#include "VamtarifaszamFormX.h"
#include "support/Warehouse.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A property the window manager put on a top-level window, as xprop prints it ("" when unset).
QString wmProperty(const QWidget& w, const char* name)
{
    const QString out = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w.winId()), QString::fromLatin1(name)});
    return out.contains(QLatin1Char('=')) ? out.section(QLatin1Char('='), 1).trimmed() : QString();
}

// Waits until the window manager has framed the window (it then sets the frame's extents).
bool framed(const QWidget& w)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QCoreApplication::processEvents();
        if (w.isVisible() && !wmProperty(w, "_NET_FRAME_EXTENTS").isEmpty())
            return true;
        QTest::qWait(50);
    }
    return false;
}

void screenshot(const QString& name)
{
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        return;
    QTest::qWait(300);   // the title bar drawn
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                   QCoreApplication::applicationDirPath() + QStringLiteral("/look-")
                                       + qEnvironmentVariable("WINDOW_MANAGER") + QLatin1Char('-') + name
                                       + QStringLiteral(".png")});
}

// Runs check on the modal box that code opens next, then closes it with its last button.
void whenBoxOpens(const std::function<void(QWidget&)>& check)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        timer->stop();
        check(*box);
        const auto buttons = box->findChildren<QPushButton*>();
        if (!buttons.isEmpty())
            buttons.last()->click();
        timer->deleteLater();
    });
    timer->start();
}

} // namespace

TEST(UnderAWindowManager, TheStockingQuestionIsWideEnoughForItsWholeTitle)
{
    const QString title = QStringLiteral("FIGYELEM! Készletezés a cikktörzsbe!");
    int frameWidth = 0;
    whenBoxOpens([&](QWidget& box) {
        ASSERT_TRUE(framed(box)) << "the window manager did not frame the box";
        const QStringList extents = wmProperty(box, "_NET_FRAME_EXTENTS").split(QLatin1Char(','));
        frameWidth = box.width() + extents.value(0).trimmed().toInt() + extents.value(1).trimmed().toInt();
        screenshot(QStringLiteral("keszletezes"));
    });
    ui::QtDialogs real;
    static_cast<ui::Dialogs&>(real).message(QStringLiteral("Készletezi az adatot?"), title, ui::Icon::Question,
                                            ui::Buttons::YesNo);

    // The title bar's font is the window manager's own (a small bold sans); the program's bold
    // font is no narrower, and the bar also holds the icon and three buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    EXPECT_GE(frameWidth, fm.horizontalAdvance(title) + 4 * fm.height()) << "frame " << frameWidth;
}

TEST(UnderAWindowManager, TheTariffWindowCannotBeMaximised)
{
    Warehouse wh;
    Module1::JogosultsagSzint = QStringLiteral("0");
    engine::Database::open(QStringLiteral("betarol.mdb"))
        ->execute(QStringLiteral("insert into [Vámtarifaszám] ([Vámtarifaszám], [Tarifális megnevezés]) values (?, ?)"),
                  {QStringLiteral("8428100000"), QStringLiteral("Felvonók")});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    QString actions;
    QSize before, after;
    QTimer::singleShot(0, [&] {
        if (framed(w)) {
            actions = wmProperty(w, "_NET_WM_ALLOWED_ACTIONS");
            before = w.size();
            // What a double click on the title bar or a maximise key would ask for.
            w.showMaximized();
            QTest::qWait(500);
            after = w.size();
            screenshot(QStringLiteral("vamtarifaszam"));
        }
        w.unload();
    });
    w.showModal();

    ASSERT_FALSE(actions.isEmpty()) << "the window manager did not frame the window";
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"))) << actions.toStdString();
    EXPECT_EQ(after, before);
    ui::Forms::clear();
}

// Windows as a user sees them under a real window manager (run by run-under-wm.sh): a message
// box whose instruction is in its title is wide enough for the whole title, a question answers
// the underlined letters of its buttons typed into it, and the tariff
// window, a fixed single border without control box, cannot be maximised (some window managers,
// openbox among them, still draw the buttons they always draw; the window then keeps its size).
// Screenshots of both are left beside the test program (look-<manager>-*.png) to be viewed.
#include "Dialogs.h"
#include "Database.h"
#include "Module1.h"
#include "VamtarifaszamFormX.h"
#include "WmSupport.h"
#include "support/Warehouse.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

TEST(UnderAWindowManager, TheStockingQuestionIsWideEnoughForItsWholeTitle)
{
    const QString title = QStringLiteral("FIGYELEM! Készletezés a cikktörzsbe!");
    int frameWidth = 0;
    wm::whenBoxUp([&](QWidget& box) {
        ASSERT_TRUE(wm::framed(box)) << "the window manager did not frame the box";
        const QStringList extents = wm::property(box.winId(), "_NET_FRAME_EXTENTS").split(QLatin1Char(','));
        frameWidth = box.width() + extents.value(0).trimmed().toInt() + extents.value(1).trimmed().toInt();
        wm::screenshot(QStringLiteral("keszletezes"));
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

TEST(UnderAWindowManager, AQuestionAnswersItsButtonsLettersTypedIntoIt)
{
    ui::QtDialogs real;
    const struct {
        const char* keys;
        ui::Answer expected;
    } cases[] = {{"n", ui::Answer::No}, {"i", ui::Answer::Yes}, {"alt+n", ui::Answer::No}, {"alt+i", ui::Answer::Yes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        bool answered = false;
        wm::whenBoxUp([&](QWidget& box) {
            if (!wm::hasKeyboard(box))
                return;
            wm::keys(QString::fromLatin1(c.keys));
            answered = wm::waitUntil([&] { return !box.isVisible(); });
        });
        const ui::Answer got = static_cast<ui::Dialogs&>(real).message(QString::fromUtf8("Menti a változásokat?"), {},
                                                                       ui::Icon::Question, ui::Buttons::YesNoCancel);
        EXPECT_TRUE(answered) << "the box did not answer the letter";
        EXPECT_EQ(got, c.expected);
    }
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
        if (wm::framed(w)) {
            actions = wm::property(w.winId(), "_NET_WM_ALLOWED_ACTIONS");
            before = w.size();
            // What a double click on the title bar or a maximise key would ask for; then a move,
            // which the window manager answers after it has answered the maximise request.
            const QPoint at = wm::shownAt(w.winId()).topLeft();
            w.showMaximized();
            w.windowHandle()->setPosition(w.windowHandle()->position() + QPoint(1, 1));
            if (wm::waitUntil([&] { return wm::shownAt(w.winId()).topLeft() != at; }))
                after = wm::shownAt(w.winId()).size();
            wm::screenshot(QStringLiteral("vamtarifaszam"));
        }
        w.unload();
    });
    w.showModal();

    ASSERT_FALSE(actions.isEmpty()) << "the window manager did not frame the window";
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"))) << actions.toStdString();
    EXPECT_EQ(after, before);
    ui::Forms::clear();
}

// The one interface for everything that waits on a person: the real boxes speak Hungarian, and
// the test double answers from its script and records what was shown.
#include "Dialogs.h"
#include "FormBase.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Acts on the next modal box of the real Dialogs once it is open (offscreen: nobody clicks).
void whenBoxOpens(std::function<void(QWidget*)> act)
{
    // The timer lives on the heap and deletes itself with deleteLater, because the caller opens
    // the box only after whenBoxOpens has returned. The lambda therefore outlives this function.
    auto* timer = new QTimer;
    // Ticks without a box are counted in shared storage copied into the lambda. At 10 ms a tick,
    // 500 ticks give up after about five seconds with a failure instead of hanging the run.
    auto started = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, started] {
        // Polling is needed because the box runs its own event loop inside message() or input().
        // activeModalWidget returns the box once that loop is running.
        if (QWidget* box = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(box);
        } else if (++*started > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal box opened";
        }
    });
    timer->start(10);
}

// A button's text as the person reads it (the underlined letter's marker left out).
QString shown(const QPushButton* b)
{
    // Every '&' is removed from a copy of the text, so "&Igen" reads as "Igen".
    return QString(b->text()).remove(QLatin1Char('&'));
}

// Only visible buttons are listed, and the list is sorted so it does not depend on the box's
// layout. The expected lists in the cases are therefore written in sorted order, e.g. Igen, Mégse,
// Nem.
QStringList buttonTexts(QWidget* box)
{
    QStringList out;
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->isVisible())
            out << shown(b);
    out.sort();
    return out;
}

// Returns the first button, hidden or not, whose shown text matches, or nullptr when none does.
QPushButton* buttonNamed(QWidget* box, const QString& text)
{
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (shown(b) == text)
            return b;
    return nullptr;
}

} // namespace

TEST(RealDialogs, MessageBoxesCarryHungarianButtonsAndTheProgramTitle)
{
    // The program title is global state. It is cleared at the end so that later tests start
    // without it.
    setProgramTitle("Palmorin");
    QtDialogs real;
    struct Case {
        Buttons buttons;
        QStringList texts;
        QString press;
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::YesNo, {"Igen", "Nem"}, "Nem", Answer::No},
        {Buttons::YesNoCancel, {"Igen", "Mégse", "Nem"}, "Igen", Answer::Yes},
        {Buttons::OKCancel, {"Mégse", "OK"}, "Mégse", Answer::Cancel},
        {Buttons::OK, {"OK"}, "OK", Answer::OK},
    };
    for (const Case& c : cases) {
        QStringList seen;
        QString title;
        whenBoxOpens([&](QWidget* box) {
            seen = buttonTexts(box);
            title = box->windowTitle();
            // When the wanted button is missing, the box is rejected so the case ends rather than
            // waiting. The answer then differs from the expected one and the case fails.
            if (QPushButton* b = buttonNamed(box, c.press))
                b->click();
            else
                static_cast<QDialog*>(box)->reject();
        });
        // message blocks until the box closes. By then the callback has run, so seen and title are
        // filled.
        EXPECT_EQ(real.message("Törli az adatot?", {}, Icon::Question, c.buttons), c.expected) << c.press.toStdString();
        EXPECT_EQ(seen, c.texts);
        // An empty title argument gives the box the program's title.
        EXPECT_EQ(title, "Palmorin");
    }
    setProgramTitle({});
}

TEST(RealDialogs, QuestionsAnswerTheirButtonsUnderlinedLetters)
{
    QtDialogs real;
    const struct {
        Buttons buttons;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Answer expected;
    } cases[] = {
        {Buttons::YesNo, Qt::Key_I, Qt::NoModifier, Answer::Yes},
        {Buttons::YesNo, Qt::Key_N, Qt::NoModifier, Answer::No},
        {Buttons::YesNo, Qt::Key_I, Qt::AltModifier, Answer::Yes},
        {Buttons::YesNo, Qt::Key_N, Qt::AltModifier, Answer::No},
        {Buttons::YesNoCancel, Qt::Key_N, Qt::NoModifier, Answer::No},
        {Buttons::YesNoCancel, Qt::Key_I, Qt::AltModifier, Answer::Yes},
    };
    for (const auto& c : cases) {
        // The trace names the key and the button set, e.g. "Alt+I YesNo", so a failure shows which
        // combination it came from.
        SCOPED_TRACE(QKeySequence(c.modifiers | c.key).toString().toStdString() + (c.buttons == Buttons::YesNo ? " YesNo" : " YesNoCancel"));
        bool underlined = false, leftOpen = false;
        whenBoxOpens([&](QWidget* box) {
            underlined = buttonNamed(box, "Igen")->text() == "&Igen" && buttonNamed(box, "Nem")->text() == "&Nem";
            // Through the window system, as the keyboard sends it.
            QTest::keyClick(box->windowHandle(), c.key, c.modifiers);
            // A box the key did not answer is closed by Mégse, after a while, to end the case.
            QTimer::singleShot(5000, box, [&leftOpen, box] {
                leftOpen = true;
                if (QPushButton* b = buttonNamed(box, "Mégse"))
                    b->click();
                else
                    buttonNamed(box, "Igen")->click();
            });
        });
        // Returns once either the key or the fallback has closed the box.
        const Answer got = real.message("Menti az adatokat?", {}, Icon::Question, c.buttons);
        EXPECT_FALSE(leftOpen) << "the key did not answer the question";
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(underlined);
    }
}

TEST(RealDialogs, AWindowHoldingTheKeyboardLendsItToABoxAndTakesItBackIfStillUp)
{
    // The progress window holds every key while it is up; a box over it must answer its own
    // keys, and the keys belong to the progress window again once the box has gone.
    QtDialogs real;
    const struct {
        const char* name;
        bool hiddenMeanwhile;
        std::function<void()> box;
    } cases[] = {
        {"message", false, [&] { real.message("Nincs beállított nyomtató.", {}, Icon::Critical, Buttons::OK); }},
        {"input", false, [&] { real.input("Kérem a megnevezést:", {}, {}); }},
        {"message, holder hidden meanwhile", true, [&] { real.message("Kész.", {}, Icon::Information, Buttons::OK); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh holder per case takes the keyboard, as the progress window does.
        QWidget holder;
        holder.show();
        holder.grabKeyboard();
        QWidget* duringBox = &holder;
        whenBoxOpens([&](QWidget* box) {
            // Read inside the box's loop: nullptr means the holder released its grab for the box.
            duringBox = QWidget::keyboardGrabber();
            if (c.hiddenMeanwhile)
                holder.hide();
            static_cast<QDialog*>(box)->reject();
        });
        c.box();
        EXPECT_EQ(duringBox, nullptr) << "the box did not get the keyboard";
        // After the box, the holder has the grab back only while it is still shown. A holder
        // hidden meanwhile gets nothing.
        EXPECT_EQ(QWidget::keyboardGrabber(), c.hiddenMeanwhile ? nullptr : &holder);
        // Released so that the next case and later tests start without a grab.
        holder.releaseKeyboard();
    }
}

TEST(RealDialogs, InputBoxGivesTheTypedTextOrEmptyOnCancel)
{
    QtDialogs real;
    whenBoxOpens([](QWidget* box) {
        // Non-ASCII text checks that the typed text comes back exactly as typed.
        box->findChild<QLineEdit*>()->setText(QString::fromUtf8("Őrölt"));
        EXPECT_TRUE(buttonNamed(box, "Mégse"));
        buttonNamed(box, "OK")->click();
    });
    EXPECT_EQ(real.input("Kérem a megnevezést:", "Keresés az anyagokban", {}), QString::fromUtf8("Őrölt"));

    whenBoxOpens([](QWidget* box) {
        box->findChild<QLineEdit*>()->setText("abc");
        buttonNamed(box, "Mégse")->click();
    });
    // The text typed before Mégse is dropped: the answer is the empty string.
    EXPECT_EQ(real.input("Kérem a cikkszámot:", {}, "x"), "");
}

TEST(ScriptedDialogs, AnswersQuestionsInTheScriptedOrderAndRecordsEveryBox)
{
    setProgramTitle("Palmorin");
    ScriptedDialogs d;
    // answer() chains. The first answer is tied to a prompt text. The second has none and answers
    // the next question whatever it asks.
    d.answer(Answer::Yes, "Készletezi az adatot?").answer(Answer::No);
    // A box with only OK takes no answer from the script and answers OK. The scripted Yes is still
    // there for the next question.
    EXPECT_EQ(dialogs().message("Nulla a mennyiség, nem lehet készletezni!", "FIGYELEM!", Icon::Exclamation), Answer::OK);
    EXPECT_EQ(dialogs().message("Készletezi az adatot?", "FIGYELEM! Készletezés a cikktörzsbe!", Icon::Question, Buttons::YesNo),
              Answer::Yes);
    EXPECT_EQ(dialogs().message("Törli az adatot?", {}, Icon::Question, Buttons::YesNo), Answer::No);
    dialogs().beep();
    dialogs().beep();

    ASSERT_EQ(d.messageCount(), 3);
    EXPECT_EQ(d.messages()[0].title, "FIGYELEM!");
    EXPECT_EQ(d.messages()[0].icon, Icon::Exclamation);
    // The last box was given no title.
    EXPECT_EQ(d.lastMessage().title, "Palmorin") << "a box without a title carries the program's title";
    EXPECT_EQ(d.lastMessage().answer, Answer::No);
    EXPECT_EQ(d.beeps(), 2);
    // Both scripted answers were taken, so nothing is left over.
    EXPECT_TRUE(d.scriptUsedUp());
    EXPECT_TRUE(d.unexpected().isEmpty());
    setProgramTitle({});
}

TEST(ScriptedDialogs, ReportsQuestionsItWasNotToldHowToAnswer)
{
    ScriptedDialogs d;
    QStringList reported;
    // Each problem is passed to onUnexpected as it happens, and unexpected() keeps the same list.
    d.onUnexpected = [&](const QString& p) { reported << p; };
    d.answer(Answer::Cancel, "Biztosan módosítja?");
    dialogs().message("A bevételt módosítja?", {}, Icon::Exclamation, Buttons::YesNo);   // wrong text, Cancel no button
    dialogs().message("Törli?", {}, Icon::Question, Buttons::YesNo);                      // nothing scripted
    EXPECT_EQ(dialogs().input("Kérem a cikkszámot:", {}, {}), "");                        // nothing scripted
    // Four reports: the first box gives two (its text differs from the scripted prompt, and Cancel
    // is not one of its YesNo buttons), and the other two give one each.
    EXPECT_EQ(reported.size(), 4);
    EXPECT_EQ(d.unexpected(), reported);
}

TEST(ScriptedDialogs, InputBoxesAnswerFromTheScriptAndCancelIsEmpty)
{
    ScriptedDialogs d;
    // The second input answer, tied to no prompt, is the empty string, which stands for Cancel.
    d.answerInput("ab", "Kérem a cikkszámot:").answerInput("");
    EXPECT_EQ(dialogs().input("Kérem a cikkszámot:", "Keresés cikkszámra", {}), "ab");
    EXPECT_EQ(dialogs().input("Kérem a megnevezést:", {}, {}), "");
    // shown() records input boxes as well as messages, with their kind and title.
    ASSERT_EQ(d.shown().size(), 2u);
    EXPECT_EQ(d.shown()[0].kind, ScriptedDialogs::Shown::Kind::Input);
    EXPECT_EQ(d.shown()[0].title, "Keresés cikkszámra");
    EXPECT_TRUE(d.unexpected().isEmpty());
}

TEST(ScriptedDialogs, RecordsPointerProgramStartsAndWebPages)
{
    ScriptedDialogs d;
    dialogs().setPointer(Pointer::Hourglass);
    EXPECT_EQ(dialogs().pointer(), Pointer::Hourglass);
    dialogs().setPointer(Pointer::Arrow);
    // Each setPointer call is kept in order, not just the latest one.
    EXPECT_EQ(d.pointerHistory(), (std::vector<Pointer>{Pointer::Hourglass, Pointer::Arrow}));

    // Starts succeed until setProgramStartResult(false). Each start is recorded with its arguments
    // and working folder, failed ones too.
    EXPECT_TRUE(dialogs().startProgram("/LEDRINA/LEDRINA.exe", {}, "/LEDRINA"));
    d.setProgramStartResult(false);
    EXPECT_FALSE(dialogs().startProgram("/TOLLIMAR/TOLLIMAR.exe", {"-x"}, "/TOLLIMAR"));
    ASSERT_EQ(d.programStarts().size(), 2u);
    EXPECT_EQ(d.programStarts()[1].arguments, QStringList{"-x"});
    EXPECT_EQ(d.programStarts()[1].workingFolder, "/TOLLIMAR");

    // The double only records the URL, so its query can be read back.
    dialogs().openUrl(QUrl("https://example.org/comm/taxation_customs/dds/cgi-bin/tarchap?Lang=HU"));
    ASSERT_EQ(d.urls().size(), 1);
    EXPECT_EQ(d.urls()[0].query(), "Lang=HU");
}

TEST(ScriptedDialogs, PrintersAreReadyUnlessTheScriptSaysOtherwise)
{
    ScriptedDialogs d;
    // failPrinting(1) makes the next openPrinter return nullptr while still recording a job with
    // an empty PDF path. Later calls get PDF printers.
    d.failPrinting(1);
    EXPECT_EQ(dialogs().openPrinter("BevBizNyomFormX", QPageLayout::Portrait), nullptr);
    auto printer = dialogs().openPrinter("BeszallitoNyomFormX", QPageLayout::Landscape);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    ASSERT_EQ(d.printJobs().size(), 2u);
    EXPECT_TRUE(d.printJobs()[0].pdfPath.isEmpty());
    // The PDF path carries the form's name.
    EXPECT_TRUE(d.printJobs()[1].pdfPath.contains("BeszallitoNyomFormX"));
    // A third job for the same form gets a different file from the second.
    EXPECT_NE(dialogs().openPrinter("BeszallitoNyomFormX", QPageLayout::Landscape)->outputFileName(),
              d.printJobs()[1].pdfPath) << "two jobs never share a file";
}

TEST(ScriptedDialogs, InstallsItselfAndPutsThePreviousBackWhenDestroyed)
{
    // Whatever dialogs were current before, real or another double.
    Dialogs* before = &dialogs();
    {
        ScriptedDialogs outer;
        // Nested doubles behave like a stack. Each replaces the current one and puts its
        // predecessor back when destroyed.
        EXPECT_EQ(&dialogs(), &outer);
        {
            ScriptedDialogs inner;
            EXPECT_EQ(&dialogs(), &inner);
        }
        EXPECT_EQ(&dialogs(), &outer);
    }
    EXPECT_EQ(&dialogs(), before);
}

TEST(RealDialogs, BoxesAreWideEnoughForTheirWholeTitle)
{
    // The longest title the program gives a message box, and the title of a prompt search.
    const QString messageTitle = QString::fromUtf8("FIGYELEM! Egyes betárolások a törlés után helytelenül maradhatnak a rendszerben!");
    const QString inputTitle = QString::fromUtf8("Keresés a vámtarifaszám törzsben");
    // The title is measured in the bold application font. The box must be at least that many
    // pixels wide.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);

    QtDialogs qt;
    // Called through the base reference, so the check covers what code using the interface gets.
    Dialogs& real = qt;
    int width = 0;
    whenBoxOpens([&](QWidget* box) {
        width = box->width();
        // A message given no buttons is closed by its first button.
        box->findChild<QPushButton*>()->click();
    });
    real.message(QString::fromUtf8("Minden adat törölve! A saját törzs üres!"), messageTitle, Icon::Exclamation);
    EXPECT_GE(width, fm.horizontalAdvance(messageTitle));

    whenBoxOpens([&](QWidget* box) {
        width = box->width();
        buttonNamed(box, QString::fromUtf8("Mégse"))->click();
    });
    real.input(QString::fromUtf8("Kérem a vámtarifaszámot:"), inputTitle);
    EXPECT_GE(width, fm.horizontalAdvance(inputTitle));
}

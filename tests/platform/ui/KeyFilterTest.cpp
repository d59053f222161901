// Text boxes: key filters drop refused keys with a beep, the key-press hook comes first, the
// focus colour comes and goes.
#include "Controls.h"
#include "Format.h"
#include "FormBase.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Types text into the box key by key, as a person would (non-ASCII letters included).
void type(QWidget* w, const QString& text)
{
    // Backspace and Return are sent as their keys. Every other character goes as Key_unknown
    // carrying only its text, so a filter must judge a key by its text.
    for (QChar c : text) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == QLatin1Char('\r'))
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

// In "decimal", the point, the minus, the "a" and the Return each beep, which makes 4. Backspace
// passes the digits filter but is refused by digitsOnly. digitsMinus takes a minus in the middle
// of the text. The empty KeyFilter lets non-ASCII letters and punctuation through without a beep.
TEST(KeyFilters, KeepOnlyTheirKeysAndBeepForTheRest)
{
    struct Case {
        const char* name;
        KeyFilter filter;
        QString typed;
        QString result;
        int beeps;
    };
    const Case cases[] = {
        {"decimal", KeyFilter::decimal(), "12,5.-a\r", "12,5", 4},
        {"decimal backspace", KeyFilter::decimal(), "123\b4", "124", 0},
        {"digits", KeyFilter::digits(), "1,2\b3", "13", 1},
        {"digits only", KeyFilter::digitsOnly(), "12\b3", "123", 1},
        {"decimal with minus", KeyFilter::decimalMinus(), "-1,5x", "-1,5", 1},
        {"digits with minus", KeyFilter::digitsMinus(), "1-2,", "1-2", 1},
        {"yes/no", KeyFilter::yesNo(), QString::fromUtf8("iNxí1"), "iN", 3},
        {"custom", KeyFilter("VvNn", false, true), "VIn", "Vn", 1},
        {"none", KeyFilter(), QString::fromUtf8("Őrölt ,.-"), QString::fromUtf8("Őrölt ,.-"), 0},
    };
    for (const Case& c : cases) {
        // A new ScriptedDialogs for each case starts its beep count at zero.
        ScriptedDialogs d;
        TextBox box(nullptr);
        box.setKeyFilter(c.filter);
        type(&box, c.typed);
        EXPECT_EQ(box.text(), c.result) << c.name;
        EXPECT_EQ(d.beeps(), c.beeps) << c.name;
    }
}

TEST(KeyFilters, TheKeyPressHookRunsFirstAndCanDropOrChangeAKey)
{
    ScriptedDialogs d;
    TextBox box(nullptr);
    QString seen;
    // The key comes by reference: the hook sees each key before the filter, and setting it to zero
    // drops it.
    box.setKeyPress([&](int& key) {
        seen += QChar(char16_t(key));
        if (key == 'x')
            key = 0;                  // dropped without a beep
        else if (key == 'i')
            key = 'I';                // typed as a capital
    });
    box.setKeyFilter(KeyFilter::yesNo());
    type(&box, "xin");
    EXPECT_EQ(seen, "xin");
    // The "I" made from "i" passes the yes/no filter, and the dropped "x" makes no beep.
    EXPECT_EQ(box.text(), "In");
    EXPECT_EQ(d.beeps(), 0);
}

TEST(KeyFilters, MaximumLengthCutsTypedAndSetTexts)
{
    ScriptedDialogs d;
    TextBox box(nullptr);
    box.setMaxLength(4);
    // Typed keys stop at four characters, and setText is cut the same way.
    type(&box, "123456");
    EXPECT_EQ(box.text(), "1234");
    box.setText(QString::fromUtf8("Székesfehérvár"));
    // The limit counts characters, so each "é" counts once.
    EXPECT_EQ(box.text(), QString::fromUtf8("Szék"));
}

TEST(FocusColour, BoxesTurnLightCyanOnFocusAndBackOnLeaving)
{
    ScriptedDialogs d;
    FormBase form("FocusFormX");
    form.setClientSizeTwips(3000, 1000);
    auto* coloured = new TextBox(&form);
    auto* plain = new TextBox(&form);
    // The plain box is placed 400 twips down, so the two boxes do not overlap.
    place(plain, 0, 400, 1500, 285);
    coloured->setFocusColour(true);
    int gotFocus = 0, lostFocus = 0;
    QObject::connect(coloured, &TextBox::gotFocus, [&] { ++gotFocus; });
    QObject::connect(coloured, &TextBox::lostFocus, [&] { ++lostFocus; });
    form.showModeless();
    form.activateWindow();
    // The wait lets the form show and become active before focus is set.
    QTest::qWait(20);

    // The application palette's base colour is what a box shows without focus.
    const QColor window = QApplication::palette().color(QPalette::Base);
    EXPECT_EQ(vbColor(0xFFFF80), QColor(128, 255, 255));
    coloured->setFocus();
    QTest::qWait(10);
    EXPECT_EQ(coloured->palette().color(QPalette::Base), QColor(128, 255, 255));
    plain->setFocus();
    QTest::qWait(10);
    EXPECT_EQ(coloured->palette().color(QPalette::Base), window);
    EXPECT_EQ(plain->palette().color(QPalette::Base), window) << "a box without the convention keeps its colour";
    // Each signal fired exactly once for the one focus change.
    EXPECT_EQ(gotFocus, 1);
    EXPECT_EQ(lostFocus, 1);
    form.unload();
}

// The database step of windows: work that the engine refuses shows the window's own message
// with the arrow pointer and the beep, and never reaches the event loop.
#include "DataControl.h"
#include "DbStep.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace ui;
using engine::DbError;
using engine::ErrorKind;

namespace {

void refuse(ErrorKind kind) { throw DbError(kind, QStringLiteral("A motor szava")); }

} // namespace

TEST(DbStepTest, WorkThatSucceedsShowsNothing)
{
    // Constructing the double routes every box, beep and pointer change that dbStep makes to it,
    // until the double goes out of scope at the end of the test.
    ScriptedDialogs d;
    int done = 0;
    // A text and title are given so that a wrongly shown box would appear in the count. On success
    // dbStep runs the work once and returns true.
    EXPECT_TRUE(dbStep([&] { ++done; }, {.text = QStringLiteral("Soha"), .title = QStringLiteral("FIGYELEM!")}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(d.messageCount(), 0);
    EXPECT_EQ(d.beeps(), 0);
    // Success does not even touch the pointer, so the history stays empty rather than showing a
    // round trip to the arrow.
    EXPECT_TRUE(d.pointerHistory().empty());
}

TEST(DbStepTest, ARefusalShowsTheCallersMessageWithThePointerAndBeepItAsksFor)
{
    // Each row gives the Refusal the window passes, the kind the engine throws and what must
    // follow. For example, the fourth row registers a text only for Locked while the engine throws
    // Io, so the box falls back to the engine's own message.
    struct Case {
        const char* name;
        Refusal refusal;
        ErrorKind kind;
        QString text;          // expected; empty: no box
        int beeps;
        bool arrow;
    };
    const Case cases[] = {
        {"the literal text and title",
         {.text = QStringLiteral("A rekord még nem menthető! Próbálja újra!"), .title = QStringLiteral("UPDATE hiba!")},
         ErrorKind::CannotSave, QStringLiteral("A rekord még nem menthető! Próbálja újra!"), 1, true},
        {"no text: the engine's own words", {.title = QStringLiteral("FIGYELEM!")}, ErrorKind::Other,
         QStringLiteral("A motor szava"), 1, true},
        {"a text of its own for a lock",
         {.title = QStringLiteral("FIGYELEM!"),
          .byKind = {{ErrorKind::Locked, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!")}}},
         ErrorKind::Locked, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"), 1, true},
        {"the lock text is not used for another refusal",
         {.title = QStringLiteral("FIGYELEM!"),
          .byKind = {{ErrorKind::Locked, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!")}}},
         ErrorKind::Io, QStringLiteral("A motor szava"), 1, true},
        {"a message that keeps the hourglass",
         {.text = QStringLiteral("A tábla jelenleg zárolt!"), .arrow = false}, ErrorKind::Locked,
         QStringLiteral("A tábla jelenleg zárolt!"), 1, false},
        {"only a beep", {.box = false}, ErrorKind::NoCurrentRecord, QString(), 1, true},
        {"no beep", {.text = QStringLiteral("Csendben"), .beep = false}, ErrorKind::Other, QStringLiteral("Csendben"), 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs d;
        // Every case starts from the hourglass, so the pointer check can tell whether dbStep
        // switched to the arrow (arrow true) or left the hourglass alone (arrow false).
        d.setPointer(Pointer::Hourglass);
        EXPECT_FALSE(dbStep([&] { refuse(c.kind); }, c.refusal));
        EXPECT_EQ(d.beeps(), c.beeps);
        EXPECT_EQ(d.pointer(), c.arrow ? Pointer::Arrow : Pointer::Hourglass);
        // An empty expected text marks the beep-only row (box = false). No box may appear, and the
        // message checks are skipped.
        if (c.text.isEmpty()) {
            EXPECT_EQ(d.messageCount(), 0);
            continue;
        }
        // ASSERT rather than EXPECT, because lastMessage() is read straight after and needs
        // exactly one recorded box.
        ASSERT_EQ(d.messageCount(), 1);
        EXPECT_EQ(d.lastMessage().text, c.text);
        EXPECT_EQ(d.lastMessage().icon, Icon::Critical);
        // A refusal without a title leaves the box's title to the dialogs, so the title is
        // compared only when the refusal names one.
        if (!c.refusal.title.isEmpty()) {
            EXPECT_EQ(d.lastMessage().title, c.refusal.title);
        }
    }
}

TEST(DbStepTest, TheUndoRunsBeforeTheMessage)
{
    ScriptedDialogs d;
    // -1 means the undo never ran. 0 afterwards means it ran and, at that moment, no box had been
    // shown yet.
    int messagesAtUndo = -1;
    EXPECT_FALSE(dbStep([] { refuse(ErrorKind::CannotSave); },
                        {.text = QStringLiteral("Nem menthető"), .undo = [&] { messagesAtUndo = d.messageCount(); }}));
    EXPECT_EQ(messagesAtUndo, 0);
    EXPECT_EQ(d.messageCount(), 1);
}

TEST(DbStepTest, AQuietStepIgnoresARefusalAndLetsOtherErrorsThrough)
{
    ScriptedDialogs d;
    // A refusal makes dbQuiet return false and normal work makes it return true. Neither shows a
    // box or beeps.
    EXPECT_FALSE(dbQuiet([] { refuse(ErrorKind::NoCurrentRecord); }));
    EXPECT_TRUE(dbQuiet([] {}));
    EXPECT_EQ(d.messageCount(), 0);
    EXPECT_EQ(d.beeps(), 0);
    // Only the engine's refusals are the step's business: a fault of the program stays loud.
    EXPECT_THROW(dbStep([] { throw std::logic_error("hiba"); }, {}), std::logic_error);
    EXPECT_THROW(dbQuiet([] { throw std::logic_error("hiba"); }), std::logic_error);
}

TEST(DbStepTest, AWindowsOwnReportTakesThePlaceOfTheBox)
{
    ScriptedDialogs d;
    // Starting from the hourglass shows that the report path still turns the pointer to the arrow.
    d.setPointer(Pointer::Hourglass);
    QString reported;
    // The report callback receives the DbError and replaces the box, so the text given here is
    // never shown.
    EXPECT_FALSE(dbStep([] { refuse(ErrorKind::Locked); },
                        {.text = QStringLiteral("Soha"), .beep = false,
                         .report = [&](const DbError& e) { reported = e.message(); }}));
    EXPECT_EQ(reported, QStringLiteral("A motor szava"));
    EXPECT_EQ(d.messageCount(), 0);
    EXPECT_EQ(d.beeps(), 0);
    EXPECT_EQ(d.pointer(), Pointer::Arrow);
}

TEST(DbStepTest, ARefusalReportedByADataControlGoesToItsErrorHandler)
{
    ScriptedDialogs d;
    QWidget ablak;
    DataControl adat(&ablak, QStringLiteral("nincs.mdb"), QStringLiteral("Tabla"));
    QString kapott;
    adat.onError = [&](const DbError& e) { kapott = e.message(); };
    // Both flag values are tried on the same control. kapott is cleared each pass, so each pass
    // proves its own call of onError.
    for (bool nyil : {false, true}) {
        SCOPED_TRACE(nyil);
        kapott.clear();
        d.setPointer(Pointer::Hourglass);
        // reportedBy builds the Refusal that hands the error to the control's onError. Its flag
        // decides whether the pointer goes to the arrow.
        EXPECT_FALSE(dbStep([] { refuse(ErrorKind::Io); }, reportedBy(adat, nyil)));
        EXPECT_EQ(kapott, QStringLiteral("A motor szava"));
        EXPECT_EQ(d.pointer(), nyil ? Pointer::Arrow : Pointer::Hourglass);
    }
    // Counted over both passes: neither way beeps or shows a box.
    EXPECT_EQ(d.beeps(), 0);
    EXPECT_EQ(d.messageCount(), 0);
}

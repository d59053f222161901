// Data controls and bound controls: the current row shown in Hungarian formats, changes written
// when the row is left, added, saved or closed, and a window that works on without its database.
#include "BoundControls.h"
#include "EngineTestAccess.h"
#include "DataControl.h"
#include "Database.h"
#include "Format.h"
#include "FormBase.h"
#include "ScriptedDialogs.h"
#include "support/TempFolder.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace ui;
using engine::Database;
using engine::DbError;
using engine::FieldType;
using engine::Value;

namespace {

// A window whose bound controls all hang on the one data control Cikkszam, so a move of its
// recordset refills every control, and a change in any of them is written with the row it belongs
// to. Text2, Label9 and Combo1 all show the same field.
class ArticleProbe : public FormBase {
public:
    ArticleProbe()
        : FormBase("ArticleProbeX")
    {
        setClientSizeTwips(8000, 4000);
        place(&Cikkszam, 120, 3500, 4000, 345);
        place(&Text2, 120, 500, 4000, 285);
        place(&Text14, 120, 900, 1500, 285);
        // 30 is the size of the cikkszám field created in SetUp.
        Text1.setMaxLength(30);
    }
    // The source is ordered by the key, so the rows come as C1, C2, C3 at positions 0, 1 and 2,
    // which the tests rely on. The last argument is the caption, checked again after a move and
    // after a reload.
    DataControl Cikkszam{this, "betarol.mdb", "select * from Cikkszám order by cikkszám", QString::fromUtf8("Cikktörzs")};
    BoundText Text1{this, Cikkszam, QString::fromUtf8("cikkszám")};
    BoundText Text2{this, Cikkszam, QString::fromUtf8("megnevezés")};
    BoundText Text14{this, Cikkszam, "MENNYISEG"};
    BoundLabel Label9{this, Cikkszam, QString::fromUtf8("megnevezés")};
    // Bound to the yes/no field; the last argument is the text shown beside the box.
    BoundCheck Check1{this, Cikkszam, QString::fromUtf8("BeépülöAnyag"), QString::fromUtf8("Beépülő anyag")};
    BoundDate DTPicker2{this, Cikkszam, "GARANCIALE"};
    BoundCombo Combo1{this, Cikkszam, QString::fromUtf8("megnevezés")};
};

class DataControlTest : public ::testing::Test {
protected:
    // Each test gets a new file in its own temporary folder, with one table of six fields and
    // three rows. C2 has a Null quantity, and only C1 has a date.
    void SetUp() override
    {
        db = Database::create(folder.file("betarol.mdb"));
        db->createTable(QString::fromUtf8("Cikkszám"), {field("cikkszám", FieldType::Text, 30),
                                                       field("megnevezés", FieldType::Text, 100),
                                                       field("MENNYISEG", FieldType::Double),
                                                       field("hiba", FieldType::Long),
                                                       field("GARANCIALE", FieldType::DateTime),
                                                       field("BeépülöAnyag", FieldType::YesNo)});
        add("C1", QString::fromUtf8("Csavar M8"), 12.5, QDate(2024, 3, 15), true);
        add("C2", QString::fromUtf8("Őrölt kávé"), Value::null(), {}, false);
        add("C3", QString::fromUtf8("Éjjeli lámpa"), 3, {}, false);
    }
    // Forms::clear drops the windows that Forms::get made, so the next test gets a new
    // ArticleProbe instead of one left loaded.
    void TearDown() override { Forms::clear(); }

    static engine::FieldDef field(const char* name, FieldType type, int size = 0)
    {
        engine::FieldDef f;
        f.name = QString::fromUtf8(name);
        f.type = type;
        f.size = size;
        return f;
    }

    // Writes one row through a recordset of its own with addNew, setValue and update. The date is
    // set only when it is valid, so passing an empty QDate leaves the field Null. The hiba field
    // is never set here.
    void add(const QString& no, const QString& name, const Value& qty, const QDate& date, bool component)
    {
        auto rs = db->openRecordset(QString::fromUtf8("Cikkszám"));
        rs->addNew();
        rs->setValue(QString::fromUtf8("cikkszám"), no);
        rs->setValue(QString::fromUtf8("megnevezés"), name);
        rs->setValue("MENNYISEG", qty);
        if (date.isValid())
            rs->setValue("GARANCIALE", date);
        rs->setValue(QString::fromUtf8("BeépülöAnyag"), component);
        rs->update();
    }
    // What another workstation reads from the file.
    Value stored(const QString& no, const QString& field)
    {
        // The field name goes in brackets and the key goes in as a parameter. The read goes
        // through db, not through the data control, so it sees only what has really been written.
        return db->scalar(QString::fromUtf8("select [%1] from Cikkszám where cikkszám = ?").arg(field), {Value(no)});
    }

    TempFolder folder;
    ScriptedDialogs dialogs;
    std::shared_ptr<Database> db;
};

} // namespace

// The number 12.5 shows with a decimal comma, and the date in the year-month-day form with dots.
TEST_F(DataControlTest, BoundControlsShowTheCurrentRowInHungarianFormats)
{
    ArticleProbe& w = Forms::get<ArticleProbe>();
    w.load();
    ASSERT_TRUE(w.Cikkszam.isOpen());
    EXPECT_EQ(w.Cikkszam.recordCount(), 3);
    EXPECT_EQ(w.Text1.text(), "C1");
    EXPECT_EQ(w.Text14.text(), "12,5");
    EXPECT_EQ(w.Label9.text(), QString::fromUtf8("Csavar M8"));
    EXPECT_TRUE(w.Check1.isChecked());
    EXPECT_EQ(w.DTPicker2.date(), QDate(2024, 3, 15));
    EXPECT_EQ(w.DTPicker2.text(), "2024. 03. 15.");

    // Filling the controls on a move counts as no change, so Text14 on C2 is empty and is not
    // marked as changed.
    w.Cikkszam.rs().moveNext();
    EXPECT_EQ(w.Text2.text(), QString::fromUtf8("Őrölt kávé"));
    EXPECT_EQ(w.Text14.text(), "") << "a Null shows as nothing";
    EXPECT_FALSE(w.Check1.isChecked());
    EXPECT_FALSE(w.Text14.dataChanged());
    EXPECT_EQ(w.Cikkszam.caption(), QString::fromUtf8("Cikktörzs"));
}

// Edits stay in the controls until the recordset moves. Then all four fields of C1 are written
// together.
TEST_F(DataControlTest, ChangesTypedOrSetByCodeAreWrittenWhenTheRowIsLeft)
{
    ArticleProbe& w = Forms::get<ArticleProbe>();
    w.load();
    w.Text2.setText(QString::fromUtf8("Csavar M10 horganyzott"));
    w.Text14.setText("14,75");
    w.Check1.setChecked(false);
    w.DTPicker2.setDate(QDate(2025, 1, 31));
    EXPECT_TRUE(w.Text14.dataChanged());
    EXPECT_EQ(stored("C1", "MENNYISEG").asDouble(), 12.5) << "nothing is written before the row is left";

    // Leaving C1 for C3 writes C1's pending edits before the move.
    w.Cikkszam.rs().moveLast();
    EXPECT_EQ(stored("C1", QString::fromUtf8("megnevezés")).asText(), QString::fromUtf8("Csavar M10 horganyzott"));
    EXPECT_EQ(stored("C1", "MENNYISEG").asDouble(), 14.75);
    EXPECT_FALSE(stored("C1", QString::fromUtf8("BeépülöAnyag")).asBool());
    EXPECT_EQ(stored("C1", "GARANCIALE").asDateTime().date(), QDate(2025, 1, 31));
    EXPECT_EQ(w.Text1.text(), "C3");

    // Emptied boxes: a number becomes Null, a text the empty text.
    w.Text14.setText("");
    w.Text2.setText("");
    // Leaving C3 writes its emptied boxes.
    w.Cikkszam.rs().moveFirst();
    EXPECT_TRUE(stored("C3", "MENNYISEG").isNull());
    // The empty text, not Null. Compare the untouched box of a new row in
    // AddNewAndUpdateTakeTheBoundControlsAlong.
    EXPECT_EQ(stored("C3", QString::fromUtf8("megnevezés")), Value(QString()));
}

// A second connection that is opened in isolation acts as another workstation. Its edit() on its
// first row holds C1.
TEST_F(DataControlTest, AnUnchangedRowIsNotWrittenAndALockedRowKeepsItsEdits)
{
    ArticleProbe& w = Forms::get<ArticleProbe>();
    w.load();
    auto workstation = Database::openIsolated(db->path());
    auto theirs = workstation->openRecordset(QString::fromUtf8("select * from Cikkszám order by cikkszám"));
    theirs->edit();   // holds C1

    EXPECT_NO_THROW(w.Cikkszam.rs().moveNext()) << "leaving an unchanged row writes nothing";
    w.Cikkszam.rs().moveFirst();
    w.Text14.setText("20");
    try {
        // Here C1 has a pending edit, so the move tries to write it, meets the other lock and
        // throws. The position and the typed text are kept, so the user can try again.
        w.Cikkszam.rs().moveNext();
        FAIL() << "the locked row was written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLock());
    }
    EXPECT_EQ(w.Cikkszam.rs().absolutePosition(), 0) << "the move did not happen";
    EXPECT_EQ(w.Text14.text(), "20") << "the edit is still there";

    // Once the other workstation gives up its edit, the same move writes 20.
    theirs->cancelUpdate();
    w.Cikkszam.rs().moveNext();
    EXPECT_EQ(stored("C1", "MENNYISEG").asDouble(), 20.0);
}

// The combo keeps showing a stored text that is not in its item list. Only a pick by the user
// marks it as changed.
TEST_F(DataControlTest, ACombinedBoxShowsAStoredTextOutsideItsListAndStoresTheChosenOne)
{
    ArticleProbe& w = Forms::get<ArticleProbe>();
    w.load();
    w.Combo1.addItems({QString::fromUtf8("vámszabadterület"), QString::fromUtf8("magánvámraktár"), QString::fromUtf8("közvámraktár")});
    // Adding items does not refill the controls, so updateControls shows the current row again.
    w.Cikkszam.updateControls();
    EXPECT_EQ(w.Combo1.currentText(), QString::fromUtf8("Csavar M8"));
    EXPECT_FALSE(w.Combo1.dataChanged());
    int clicks = 0;
    QObject::connect(&w.Combo1, &ComboBox::clicked, [&] { ++clicks; });
    w.Combo1.setCurrentIndex(1);
    // setCurrentIndex alone acts like code. The activated signal stands for the user's pick, which
    // raises clicked once and makes the chosen item the text that is written when the row is left.
    emit w.Combo1.activated(1);
    EXPECT_EQ(clicks, 1);
    w.Cikkszam.rs().moveNext();
    EXPECT_EQ(stored("C1", QString::fromUtf8("megnevezés")).asText(), QString::fromUtf8("magánvámraktár"));
}

TEST_F(DataControlTest, ATextThatIsNoNumberIsRefusedForANumberField)
{
    ArticleProbe& w = Forms::get<ArticleProbe>();
    w.load();
    // This text cannot be turned into a value for the Double field MENNYISEG.
    w.Text14.setText("sok");
    EXPECT_THROW(w.Cikkszam.rs().moveNext(), DbError);
    EXPECT_EQ(w.Cikkszam.rs().absolutePosition(), 0);
    // The failed write leaves no edit open on the row.
    EXPECT_EQ(w.Cikkszam.rs().editMode(), engine::EditMode::None) << "the row is not left locked";
    EXPECT_EQ(stored("C1", "MENNYISEG").asDouble(), 12.5);
    w.Cikkszam.updateControls();
    EXPECT_EQ(w.Text14.text(), "12,5");
    // After cancelUpdate, the next move goes through with no write error.
    w.Cikkszam.cancelUpdate();
    EXPECT_NO_THROW(w.Cikkszam.rs().moveNext());
}

// The data control's addNew writes the pending edits of the row being left, then shows the new row
// empty.
TEST_F(DataControlTest, AddNewAndUpdateTakeTheBoundControlsAlong)
{
    ArticleProbe& w = Forms::get<ArticleProbe>();
    w.load();
    w.Text2.setText(QString::fromUtf8("Csavar M8 rozsdamentes"));   // pending on C1
    w.Cikkszam.addNew();
    EXPECT_EQ(stored("C1", QString::fromUtf8("megnevezés")).asText(), QString::fromUtf8("Csavar M8 rozsdamentes"))
        << "starting a new row writes the row left";
    EXPECT_EQ(w.Text1.text(), "") << "the new row shows empty";
    EXPECT_EQ(w.Text14.text(), "");

    w.Text1.setText("C9");
    w.Text14.setText("2,5");
    // A value set straight on the recordset goes in with the controls' values when update runs.
    w.Cikkszam.rs().setValue("hiba", 1);
    w.Cikkszam.update();
    EXPECT_EQ(w.Cikkszam.recordCount(), 4);
    EXPECT_EQ(stored("C9", "MENNYISEG").asDouble(), 2.5);
    EXPECT_EQ(stored("C9", "hiba").asInt(), 1);
    // Unlike the box emptied by the user in ChangesTypedOrSetByCodeAreWrittenWhenTheRowIsLeft, a
    // box left untouched on a new row leaves its field Null.
    EXPECT_TRUE(stored("C9", QString::fromUtf8("megnevezés")).isNull()) << "untouched boxes write nothing";

    // update() on a row without an edit in progress starts it itself.
    w.Cikkszam.rs().moveFirst();
    w.Text14.setText("1");
    w.Cikkszam.update();
    EXPECT_EQ(stored("C1", "MENNYISEG").asDouble(), 1.0);
    // update clears the change flag of the controls it wrote.
    EXPECT_FALSE(w.Text14.dataChanged());
}

// A source and caption set at run time hold only until unload. unload writes the pending edit and
// closes. The next load opens the source and caption given in the constructor again.
TEST_F(DataControlTest, UnloadWritesPendingChangesAndTheNextLoadOpensTheDesignSource)
{
    ArticleProbe& w = Forms::get<ArticleProbe>();
    w.load();
    // The parameter fills the ?, so only C2 is read.
    w.Cikkszam.setRecordSource(QString::fromUtf8("select * from Cikkszám where cikkszám = ?"), {Value("C2")});
    w.Cikkszam.setCaption("Egy cikk");
    ASSERT_TRUE(w.Cikkszam.refresh());
    EXPECT_EQ(w.Cikkszam.recordCount(), 1);
    w.Text14.setText("7");
    w.unload();
    EXPECT_FALSE(w.Cikkszam.isOpen());
    EXPECT_EQ(stored("C2", "MENNYISEG").asDouble(), 7.0);

    w.load();
    EXPECT_EQ(w.Cikkszam.recordCount(), 3);
    EXPECT_EQ(w.Cikkszam.caption(), QString::fromUtf8("Cikktörzs"));
    EXPECT_EQ(w.Text1.text(), "C1");
}

TEST_F(DataControlTest, CloseRecordsetWritesPendingChanges)
{
    ArticleProbe& w = Forms::get<ArticleProbe>();
    w.load();
    w.Text14.setText("12,5");   // the same as stored: nothing to write
    w.Text2.setText("Csavar");
    w.Cikkszam.closeRecordset();
    EXPECT_FALSE(w.Cikkszam.isOpen());
    EXPECT_EQ(stored("C1", QString::fromUtf8("megnevezés")).asText(), "Csavar");
    // Closing empties the bound controls.
    EXPECT_EQ(w.Text2.text(), "");
    // With no recordset, rs() throws rather than giving a null.
    EXPECT_THROW(w.Cikkszam.rs(), DbError);
}

// The file is deleted and the fixture's connection is dropped, so opening fails when the window
// loads.
TEST_F(DataControlTest, AMissingDatabaseShowsTheEngineTextAndTheWindowWorksOn)
{
    QFile::remove(folder.file("betarol.mdb"));
    db.reset();
    ArticleProbe& w = Forms::get<ArticleProbe>();
    // The handler runs while the window is shown modally. It unloads the window to end the modal
    // loop, so the test returns.
    dialogs.onModal("ArticleProbeX", [&](FormBase&) {
        EXPECT_TRUE(w.isVisible());
        w.unload();
    });
    w.showModal();
    // The failed open is reported once, with the engine's own text, and the window still opens.
    // The data control is left with no recordset and a count of 0.
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_FALSE(w.Cikkszam.lastError().isEmpty());
    EXPECT_EQ(dialogs.lastMessage().text, w.Cikkszam.lastError());
    EXPECT_EQ(w.Cikkszam.recordset(), nullptr);
    EXPECT_EQ(w.Cikkszam.recordCount(), 0);
    EXPECT_THROW(w.Cikkszam.rs(), DbError);
    EXPECT_EQ(w.Text1.text(), "");
    EXPECT_EQ(dialogs.modalShows(), QStringList{"ArticleProbeX"});
}

TEST_F(DataControlTest, TheNavigationBarMovesAndReportsARefusedSave)
{
    ArticleProbe& w = Forms::get<ArticleProbe>();
    w.load();
    QList<QToolButton*> buttons = w.Cikkszam.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 4);   // first, previous, next, last
    // The navigation buttons move the recordset, and the bound controls follow.
    buttons[3]->click();
    EXPECT_EQ(w.Text1.text(), "C3");
    buttons[3]->click();
    EXPECT_EQ(w.Text1.text(), "C3") << "next on the last row stays there";
    buttons[1]->click();
    EXPECT_EQ(w.Text1.text(), "C2");
    buttons[0]->click();
    EXPECT_EQ(w.Text1.text(), "C1");

    // The next Update on the table fails as Locked. Clicking a button with a pending edit then
    // shows a message instead of throwing out of the click handler, and the row stays C1.
    engine::test_hooks::failNext(engine::test_hooks::Operation::Update, engine::ErrorKind::Locked, QString::fromUtf8("Cikkszám"));
    w.Text14.setText("99");
    buttons[2]->click();
    EXPECT_EQ(w.Text1.text(), "C1");
    ASSERT_EQ(dialogs.messageCount(), 1) << "the data control reports what its own buttons could not save";
    // Clears the failures so none carries over into a later test.
    engine::test_hooks::clearFailures();
}

// A movement line numbered 0 has no document yet, as a line without a number: it gets the next
// number and its document; a line with a number gets none a second time.
#include "BevBizNyomFormX.h"
#include "DocumentBook.h"
#include "ReceiptFixture.h"
#include "UjVixFormX.h"

#include <QPushButton>

using engine::Value;
using ui::Answer;

TEST_F(ReceiptFixture, ALineNumberedZeroGetsItsDocument)
{
    struct Case {
        const char* name;
        const documents::Series& series;
        const char* file;
        Value number;      // the line's document number before
        qint64 expected;   // the number issued; 0: none
    };
    const Case cases[] = {
        {"receipt numbered 0", documents::receipts(), "BEVET", Value(0), 1},
        {"receipt without a number", documents::receipts(), "BEVET", Value::null(), 2},
        {"receipt numbered 2", documents::receipts(), "BEVET", Value(2), 0},
        {"issue numbered 0", documents::issues(), "KIVET", Value(0), 1},
        {"issue numbered 1", documents::issues(), "KIVET", Value(1), 0},
    };
    auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromLatin1(c.file);
        insert("vixrakt.kmx", table, {{c.series.lineNumberColumn, c.number}, {"MEGNEVEZES", QStringLiteral("Áru")}});
        const qint64 line = vixrakt->scalar(QStringLiteral("select Max(rowid) from [%1]").arg(table)).asInt();
        documents::Copy copy;
        copy.megnevezes = QStringLiteral("Áru");
        EXPECT_EQ(documents::issue(*vixrakt, c.series, line, copy), c.expected);
        const Value now = vixrakt->scalar(QStringLiteral("select [%1] from [%2] where rowid = ?").arg(c.series.lineNumberColumn, table),
                                          {Value(std::int64_t(line))});
        EXPECT_EQ(now.asInt(), c.expected ? c.expected : c.number.asInt()) << "the line's number";
    }
    EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), 2);
    EXPECT_EQ(rows("vixrakt.kmx", "KiveteliBizonylat"), 1);

    // The receipt window on such a line asks for the document and shows its page.
    insert("vixrakt.kmx", "BEVET", {{"BevétBizonylatszám", 0}, {"MEGNEVEZES", QStringLiteral("Őrölt kávé")}, {"MENNYISEG", 3.0}});
    Module1::UjAdatMod = 0;
    UjVixFormX& w = UjVixFormX::instance();
    w.showModal();
    w.BevetData.rs().moveLast();
    bool page = false;
    dialogs.onModal("BevBizNyomFormX", [&](ui::FormBase& f) {
        page = true;
        EXPECT_EQ(static_cast<BevBizNyomFormX&>(f).labelText(3), "3");
        static_cast<BevBizNyomFormX&>(f).continueButton()->click();
    });
    dialogs.answer(Answer::Yes, QStringLiteral("Kéri a bizonylat kiállítását?"));
    w.NyomtatasS_Click();
    EXPECT_TRUE(page);
    EXPECT_EQ(w.Label22.text(), "3");
    EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), 3);
}

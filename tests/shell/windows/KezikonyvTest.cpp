// The user manual: its markup, the rich text the window shows, the RTF file beside the program.
#include "Kezikonyv.h"
#include "KezikonyvFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kezikonyv;

// Six blocks are expected: a chapter and a section heading, a paragraph whose two source lines are
// joined with a space, two bullets (the indented line continues the first), and a last paragraph;
// blank lines close each block.
TEST(Kezikonyv, MarkupBecomesHeadingsParagraphsAndItems)
{
    const auto b = elemzes(QString::fromUtf8("# Fejezet\n\n## Szakasz\nElső sor\nfolytatás **félkövér** vége.\n\n"
                                             "- egy\n  tovább\n- kettő\n\nÚj bekezdés\n"));
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[0].fajta, Blokk::Fajta::Fejezet);
    EXPECT_EQ(b[1].fajta, Blokk::Fajta::Szakasz);
    EXPECT_EQ(b[2].szoveg, QString::fromUtf8("Első sor folytatás **félkövér** vége."));
    EXPECT_EQ(b[3].fajta, Blokk::Fajta::Felsorolas);
    EXPECT_EQ(b[3].szoveg, QString::fromUtf8("egy tovább"));
    EXPECT_EQ(b[4].szoveg, QString::fromUtf8("kettő"));
    EXPECT_EQ(b[5].fajta, Blokk::Fajta::Bekezdes);

    const QString h = html(b);
    EXPECT_TRUE(h.contains(QString::fromUtf8("<h1>Fejezet</h1>")));
    EXPECT_TRUE(h.contains(QString::fromUtf8("<b>félkövér</b>")));
    EXPECT_TRUE(h.contains(QString::fromUtf8("<ul>\n<li>egy tovább</li>\n<li>kettő</li>\n</ul>")));
    // Plain text is HTML-escaped, so a literal < or & in the manual cannot open a tag or an
    // entity.
    EXPECT_TRUE(html(elemzes("a < b & c")).contains("a &lt; b &amp; c"));
}

TEST(Kezikonyv, RtfKeepsHungarianLettersAndItsBracesBalanced)
{
    const QByteArray r = rtf(elemzes(QString::fromUtf8("# Árvíztűrő tükörfúrógép\n\nKapcsos {zárójel} és \\ jel, **vastag**.\n")));
    EXPECT_TRUE(r.startsWith("{\\rtf1\\ansi"));
    // Unicode for every reader, with the code-page letter after it for the old ones.
    EXPECT_TRUE(r.contains("\\u193\\'c1rv\\u237\\'edzt\\u369\\'fbr\\u337\\'f5 t\\u252\\'fck\\u246\\'f6rf\\u250\\'far"
                           "\\u243\\'f3g\\u233\\'e9p"));
    EXPECT_TRUE(r.contains("Kapcsos \\{z\\u225\\'e1r\\u243\\'f3jel\\} \\u233\\'e9s \\\\ jel, {\\b vastag}."));
    // A letter the code page lacks gets its Unicode escape with '?' as the fallback character.
    EXPECT_TRUE(rtf(elemzes(QString::fromUtf8("Ω"))).contains("\\u937?"));
    // Tracks group depth, skipping the character after each backslash so escaped braces and the
    // escaped backslash are not counted; depth must never drop below zero and must end at zero.
    int melyseg = 0;
    for (int i = 0; i < r.size(); ++i) {
        if (r[i] == '\\') {
            ++i;
            continue;
        }
        melyseg += r[i] == '{' ? 1 : r[i] == '}' ? -1 : 0;
        ASSERT_GE(melyseg, 0);
    }
    EXPECT_EQ(melyseg, 0);
    // Every byte must be below 0x80, so non-ASCII letters can appear only as escapes.
    for (char c : r)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "plain ASCII";
}

TEST(Kezikonyv, TheWindowAndTheDeliveredFileCarryTheCurrentSections)
{
    QStringList fajlok;
    // forrasMappabol fills fajlok with the files it read; an empty list stops the test before
    // anything is compared with a manual built from nothing.
    const auto blokkok = elemzes(forrasMappabol(QStringLiteral(KEZIKONYV_FORRAS), &fajlok));
    ASSERT_FALSE(fajlok.isEmpty());
    EXPECT_EQ(Kezikonyv::Html(), html(blokkok)) << "the window's text is made from docs/kezikonyv";

    // The RTF is looked up in the test executable's own folder and must match, byte for byte, the
    // RTF made from the same blocks.
    QFile f(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8("PalmorinKezikonyvEgységes.rtf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "delivered beside the program";
    EXPECT_EQ(f.readAll(), rtf(blokkok));
}

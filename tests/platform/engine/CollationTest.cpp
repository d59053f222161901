#include "Collation.h"

#include <QCollator>
#include <QStringList>
#include <gtest/gtest.h>

using engine::huCompare;
using engine::jetLike;

TEST(Collation, HungarianAlphabeticalOrder)
{
    // Each word sorts strictly before the next one.
    const QStringList ordered = {
        "1. raktár", "9 mm", "A4", "Ábécé", "abroncs", "Alma", "Ásó", "Bab", "Cukor", "Csavar", "Dió", "Dzseki",
        "Edény", "Érc", "Gumi", "Gyűrű", "Hab", "Íj", "Izzó", "Kés", "Lakat", "Lyuk", "Nyak", "Olló", "Óra",
        "Ostor", "Öntvény", "Őrölt", "Pálinka", "Szeg", "Tábla", "Tyúk", "Ujj", "Úr", "Űr", "Ütköző", "Zár", "Zsák"};
    for (int i = 0; i + 1 < ordered.size(); ++i)
        EXPECT_LT(huCompare(ordered[i], ordered[i + 1]), 0) << ordered[i].toStdString() << " < " << ordered[i + 1].toStdString();
}

TEST(Collation, LetterCaseIgnoredAccentsKept)
{
    struct Case { const char* a; const char* b; bool equal; };
    const Case cases[] = {
        {"árvíztűrő tükörfúrógép", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", true},
        {"Csavar M8", "csavar m8", true},
        {"őrölt", "ŐRÖLT", true},
        {"a", "á", false},
        {"o", "ö", false},
        {"ö", "ő", false},
        {"alma", "alma ", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        const int cmp = huCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ(cmp == 0, c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(huCompare(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -cmp) << "not symmetric: " << c.a;
    }
}

TEST(Collation, LikeKeepsOnlyStarAndQuestionMark)
{
    struct Case { const char* value; const char* pattern; bool match; };
    const Case cases[] = {
        {"Éjjeli lámpa", "é*", true},
        {"éjjeli lámpa", "É*", true},
        {"Ejjeli", "é*", false},
        {"Csavar M12", "*12", true},
        {"Csavar M12x", "*12", false},
        {"ABC", "a?c", true},
        {"AC", "a?c", false},
        {"O'Brien Kft.", "o'b*", true},
        {"[régi] cikk", "[régi]*", true},
        {"régi cikk", "[régi]*", false},
        {"50% kedvezmény", "50%*", true},
        {"500 kedvezmény", "50%*", false},
        {"#12 csavar", "#1*", true},
        {"512 csavar", "#1*", false},
        {"a_b", "a_b", true},
        {"axb", "a_b", false},
        {"\"idézet\"", "\"idé*", true},
        {"bármi", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"aaab", "*a*b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jetLike(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)), c.match) << c.value << " like " << c.pattern;
}

#include "Collation.h"

#include <QCollator>
#include <QStringList>
#include <random>
#include <vector>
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

TEST(Collation, EveryDigraphSortsAsOneLetter)
{
    // In each pair the first sorts before the second only while the digraph is one letter that
    // follows its first letter; read as two letters the pair turns round.
    struct Case { const char* before; const char* after; };
    const Case cases[] = {
        {"Cukor", "Csavar"},           // c < cs, though u > s
        {"D×40 csavar", "Dzéta"},      // d < dz, though × sorts after every letter
        {"Dzungária", "Dzsungel"},     // dz < dzs, though u > s
        {"Magzat", "Magyar"},          // g < gy, though z > y
        {"L×20 lemez", "Lyuk"},        // l < ly
        {"Anzix", "Anyag"},            // n < ny, though z > y
        {"S×40 alátét", "Szeg"},       // s < sz
        {"T×50 profil", "Tyúk"},       // t < ty
        {"Zuhany", "Zsák"},            // z < zs, though u > s
    };
    for (const Case& c : cases) {
        EXPECT_LT(huCompare(QString::fromUtf8(c.before), QString::fromUtf8(c.after)), 0) << c.before << " < " << c.after;
        EXPECT_GT(huCompare(QString::fromUtf8(c.after), QString::fromUtf8(c.before)), 0) << c.after << " > " << c.before;
    }
}

TEST(Collation, AccentsCaseDigitsAndPunctuationInOneOrder)
{
    // Strictly ascending; each neighbour pair pins one rule.
    const QStringList ordered = {
        " szóköz",     // a blank first
        "-kötőjel",    // punctuation before digits
        "0 darab",
        "10 darab",    // digits one by one: "10" before "9"
        "9 darab",
        "Agy",
        "Ágy",         // a < á where nothing else differs
        "Alma",        // á weighs as a first: "Ágy" before "Alma"
        "Álom",
        "Ax",
        "cSAK",        // "cS" is the letter cs in any case
        "Csavar",
        "Oszlop",
        "Örs",
        "Őrs",         // ö < ő
        "Ür",
        "Űr",          // ü < ű
    };
    for (int i = 0; i + 1 < ordered.size(); ++i)
        EXPECT_LT(huCompare(ordered[i], ordered[i + 1]), 0) << ordered[i].toStdString() << " < " << ordered[i + 1].toStdString();

    struct Same { const char* a; const char* b; };
    const Same same[] = {{"cSAVAR", "Csavar"}, {"CSAVAR", "csavar"}, {"DZSUNGEL", "dzsungel"}, {"ŐRÖLT ÜVEG", "őrölt üveg"}};
    for (const Same& s : same) EXPECT_EQ(huCompare(QString::fromUtf8(s.a), QString::fromUtf8(s.b)), 0) << s.a;
}

TEST(Collation, KraHasNoCapitalAndStaysItself)
{
    EXPECT_EQ(engine::foldCase(0x138), char32_t(0x138));                     // ĸ
    EXPECT_EQ(engine::foldCase(0x139), char32_t(0x13A));                     // Ĺ → ĺ
    EXPECT_NE(huCompare(QString::fromUtf8("ĸ"), QString::fromUtf8("ĺ")), 0);
    EXPECT_EQ(huCompare(QString::fromUtf8("Ĺ"), QString::fromUtf8("ĺ")), 0);
}

TEST(Collation, TextFromTheWindowsComparesAsTextFromTheFiles)
{
    // The UTF-16 path of the windows and the UTF-8 path of the files give the same answer, also
    // where a common beginning ends inside a digraph or an accented letter.
    const QStringList words = {
        "", "a", "A", "á", "Ab", "Csavar", "cSAVAR", "Cs", "C", "Cz", "dz", "dzs", "Dzsungel", "Dzungária",
        "szs", "ssz", "Sz", "Őrölt", "Ötös", "ötös", "Őz", "árvíztűrő tükörfúrógép", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP",
        "M8×40", "M8×4", "Tyúk", "Ty", "T", "Lyuk", "Ly", "10", "9", "𝄞 hangjegy", "ĸ", "Ĺ", "abc\xC3", "zs", "z"};
    for (const QString& a : words)
        for (const QString& b : words) {
            const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
            const int viaUtf8 = huCompare(std::string_view(ua.constData(), size_t(ua.size())),
                                          std::string_view(ub.constData(), size_t(ub.size())));
            EXPECT_EQ(huCompare(a, b), viaUtf8) << a.toStdString() << " vs " << b.toStdString();
        }
}

namespace {

// Every text of up to three pieces: letter case, accents, digraphs and their doubled forms
// ("ccs", "ddzs", "ggy", "ssz", "zzs"...), digits, blanks, punctuation and a malformed byte.
std::vector<QByteArray> shortTexts()
{
    const char* pieces[] = {"a", "A", "\xC3\xA1" /* á */, "c", "C", "s", "z", "d", "g", "y", "L",
                            "\xC5\x91" /* ő */, "\xC3\x96" /* Ö */, "1", " ", "\xC3"};
    std::vector<QByteArray> out{QByteArray()};
    for (size_t from = 0, len = 0; len < 3; ++len) {
        const size_t to = out.size();
        for (size_t i = from; i < to; ++i)
            for (const char* p : pieces) out.push_back(out[i] + p);
        from = to;
    }
    return out;
}

// Words as they stand in a warehouse, varied at random in letter case, accents and digraphs.
std::vector<QByteArray> warehouseTexts(int n)
{
    const QStringList words = {"Csavar", "csavar", "Őrölt", "Örölt", "orolt", "Zsák", "zsak", "Szeg", "ssz", "Gyűrű",
                               "gyuru", "ggy", "Dzseki", "ddzs", "dz", "Lyuk", "lly", "Nyak", "nny", "Tyúk", "tty",
                               "zzs", "ccs", "anya", "Ábécé", "kábel", "M8×40", "10", "9", "-", " ", "Éjjeli"};
    std::mt19937 random(20261214);
    std::vector<QByteArray> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        QString s;
        const int parts = 1 + int(random() % 4);
        for (int p = 0; p < parts; ++p) {
            QString w = words[int(random() % unsigned(words.size()))];
            if (random() % 4 == 0) w = w.toUpper();
            s += w;
            if (random() % 2) s += QLatin1Char(' ') + QString::number(random() % 1000);
        }
        out.push_back(s.toUtf8());
    }
    return out;
}

std::string_view view(const QByteArray& b) { return std::string_view(b.constData(), size_t(b.size())); }

// Compares the pairs both ways through both paths and returns the pairs where huCompare and
// the element-by-element comparison disagree.
template <class Pairs>
QStringList disagreements(const std::vector<QByteArray>& texts, Pairs forEachPair)
{
    std::vector<QString> wide;
    for (const QByteArray& t : texts) wide.push_back(QString::fromUtf8(t));
    QStringList out;
    forEachPair([&](size_t i, size_t j) {
        const int viaFiles = huCompare(view(texts[i]), view(texts[j]));
        const int viaWindows = huCompare(wide[i], wide[j]);
        if (viaFiles != engine::detail::huCompareByElements(view(texts[i]), view(texts[j])) ||
            viaWindows != engine::detail::huCompareByElements(wide[i], wide[j]))
            if (out.size() < 10) out << QStringLiteral("\"%1\" vs \"%2\"").arg(wide[i], wide[j]);
    });
    return out;
}

} // namespace

TEST(Collation, ShortcutsGiveTheOrderOfTheElementByElementComparison)
{
    const std::vector<QByteArray> shorts = shortTexts();
    EXPECT_EQ(disagreements(shorts, [&](auto check) {
                  for (size_t i = 0; i < shorts.size(); ++i)
                      for (size_t j = 0; j < shorts.size(); ++j) check(i, j);
              }).join(QStringLiteral(", ")).toStdString(),
              "");

    // 105,244 warehouse texts, each against its neighbours and a random partner, both ways.
    const std::vector<QByteArray> texts = warehouseTexts(105244);
    std::mt19937 random(7);
    EXPECT_EQ(disagreements(texts, [&](auto check) {
                  for (size_t i = 0; i + 8 < texts.size(); ++i)
                      for (size_t j : {i + 1, i + 8, size_t(random() % texts.size())}) {
                          check(i, j);
                          check(j, i);
                      }
              }).join(QStringLiteral(", ")).toStdString(),
              "");
}

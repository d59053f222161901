#include "Collation.h"

#include <QChar>
#include <array>
#include <cstdint>

namespace engine {

char32_t foldCase(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return 'i';
        if (c == 0x178) return 0xFF;
        // ĸ and ŉ are lower-case letters without a capital; they sit where the pairs change step.
        if (c == 0x138 || c == 0x149) return c;
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper) return (c & 1) ? c + 1 : c;
        return (c & 1) ? c : c + 1;
    }
    return QChar::toCaseFolded(c);
}

namespace {

// The two forms text reaches the comparison in: UTF-8 from the files, UTF-16 from the windows.
// Both decode in place, so that a comparison never allocates.
struct Utf8 {
    const unsigned char* s;
    size_t n;
    explicit Utf8(std::string_view v) : s(reinterpret_cast<const unsigned char*>(v.data())), n(v.size()) {}
    size_t size() const { return n; }
    unsigned unit(size_t i) const { return s[i]; }
    // Decodes one code point at i and advances i. Malformed bytes stand for themselves.
    char32_t next(size_t& i) const
    {
        const unsigned b0 = s[i];
        if (b0 < 0x80) { ++i; return b0; }
        const int len = (b0 >= 0xF0) ? 4 : (b0 >= 0xE0) ? 3 : (b0 >= 0xC0) ? 2 : 1;
        if (len == 1 || i + size_t(len) > n) { ++i; return b0; }
        char32_t c = b0 & (0x3F >> (len - 1));
        for (int k = 1; k < len; ++k) {
            const unsigned b = s[i + size_t(k)];
            if ((b & 0xC0) != 0x80) { ++i; return b0; }
            c = (c << 6) | (b & 0x3F);
        }
        i += size_t(len);
        return c;
    }
};

struct Utf16 {
    const char16_t* s;
    size_t n;
    explicit Utf16(const QString& v) : s(reinterpret_cast<const char16_t*>(v.utf16())), n(size_t(v.size())) {}
    size_t size() const { return n; }
    unsigned unit(size_t i) const { return s[i]; }
    char32_t next(size_t& i) const
    {
        const char16_t u = s[i++];
        if (QChar::isHighSurrogate(u) && i < n && QChar::isLowSurrogate(s[i]))
            return QChar::surrogateToUcs4(u, s[i++]);
        return u;
    }
};

// Primary weights of the Hungarian alphabet; the digraphs are letters of their own.
enum : std::uint32_t {
    kDigitBase = 500,
    kLetterBase = 1000,
    kOtherBase = 100000,
};
constexpr std::string_view kAlphabet[] = {
    "a", "b", "c", "cs", "d", "dz", "dzs", "e", "f", "g", "gy", "h", "i", "j", "k", "l", "ly", "m", "n",
    "ny", "o", "\xC3\xB6" /* ö */, "p", "q", "r", "s", "sz", "t", "ty", "u", "\xC3\xBC" /* ü */, "v", "w",
    "x", "y", "z", "zs"};

constexpr std::uint32_t letterWeight(std::string_view letter)
{
    for (size_t k = 0; k < std::size(kAlphabet); ++k)
        if (kAlphabet[k] == letter) return kLetterBase + std::uint32_t(k) * 10;
    return 0;
}

constexpr std::uint32_t kCs = letterWeight("cs"), kDz = letterWeight("dz"), kDzs = letterWeight("dzs"),
                        kGy = letterWeight("gy"), kLy = letterWeight("ly"), kNy = letterWeight("ny"),
                        kSz = letterWeight("sz"), kTy = letterWeight("ty"), kZs = letterWeight("zs");

struct Weight {
    std::uint32_t primary = 0;
    std::uint16_t secondary = 0;
};

constexpr char32_t kTableSize = 0x250;

// Weights and folded forms of the code points below 0x250 (Latin letters with their accents),
// computed once: a comparison then looks each character up instead of folding it.
struct Table {
    std::array<Weight, kTableSize> w{};
    std::array<char32_t, kTableSize> fold{};
    Table()
    {
        for (char32_t c = 0; c < kTableSize; ++c) {
            const char32_t f = foldCase(c);
            fold[c] = f;
            Weight& x = w[c];
            if (f >= 'a' && f <= 'z') {
                const char s[2] = {char(f), 0};
                x.primary = letterWeight(std::string_view(s, 1));
            } else if (f >= '0' && f <= '9') {
                x.primary = kDigitBase + (f - '0');
            } else if (f < 0x80) {
                x.primary = f;   // blanks and punctuation before digits and letters
            } else if (f == 0xF6 || f == 0x151) {          // ö, ő
                x.primary = letterWeight("\xC3\xB6");
                x.secondary = f == 0x151 ? 1 : 0;
            } else if (f == 0xFC || f == 0x171) {          // ü, ű
                x.primary = letterWeight("\xC3\xBC");
                x.secondary = f == 0x171 ? 1 : 0;
            } else {
                const QString d = QChar::decomposition(f);
                const char32_t base = d.isEmpty() ? 0 : foldCase(d.at(0).unicode());
                if (base >= 'a' && base <= 'z') {
                    const char s[2] = {char(base), 0};
                    x.primary = letterWeight(std::string_view(s, 1));
                    // á é í ó ú are the Hungarian long vowels: right after their short pair.
                    const bool hungarianLong = f == 0xE1 || f == 0xE9 || f == 0xED || f == 0xF3 || f == 0xFA;
                    x.secondary = hungarianLong ? 1 : std::uint16_t(2 + (f - 0xC0));
                } else {
                    x.primary = kOtherBase + f;
                }
            }
        }
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

inline char32_t folded(const Table& t, char32_t c) { return c < kTableSize ? t.fold[c] : foldCase(c); }

template <class Text>
inline char32_t peekFolded(const Table& t, const Text& s, size_t i)
{
    if (i >= s.size()) return 0;
    return folded(t, s.next(i));
}

// Reads the next collation element (a letter, a digraph or any other character).
template <class Text>
inline Weight element(const Table& t, const Text& s, size_t& i)
{
    const char32_t c = s.next(i);
    if (c >= kTableSize) return Weight{kOtherBase + foldCase(c), 0};
    Weight w = t.w[c];
    const char32_t f = t.fold[c];
    // Digraphs: cs, dz, dzs, gy, ly, ny, sz, ty, zs.
    switch (f) {
    case 'c':
        if (peekFolded(t, s, i) == 's') { ++i; w.primary = kCs; }
        break;
    case 'd':
        if (peekFolded(t, s, i) == 'z') {
            if (peekFolded(t, s, i + 1) == 's') { i += 2; w.primary = kDzs; }
            else { ++i; w.primary = kDz; }
        }
        break;
    case 'g': case 'l': case 'n': case 't':
        if (peekFolded(t, s, i) == 'y') {
            ++i;
            w.primary = f == 'g' ? kGy : f == 'l' ? kLy : f == 'n' ? kNy : kTy;
        }
        break;
    case 's':
        if (peekFolded(t, s, i) == 'z') { ++i; w.primary = kSz; }
        break;
    case 'z':
        if (peekFolded(t, s, i) == 's') { ++i; w.primary = kZs; }
        break;
    default:
        break;
    }
    return w;
}

// A letter that can be part of a digraph: a common prefix may not be cut right after one.
inline bool digraphLetter(unsigned u)
{
    switch (u | 0x20) {
    case 'c': case 'd': case 'g': case 'l': case 'n': case 's': case 't': case 'y': case 'z': return true;
    default: return false;
    }
}

// Compares from unit k on, where both texts have the same units before k: k is first stepped
// back to a plain ASCII character that no digraph can run across, then the texts are compared
// collation element by element.
template <class Text>
int compareFrom(const Text& a, const Text& b, size_t k)
{
    while (k > 0 && (a.unit(k - 1) >= 0x80 || digraphLetter(a.unit(k - 1)))) --k;

    const Table& t = table();
    size_t i = k, j = k;
    int secondary = 0;
    while (i < a.size() && j < b.size()) {
        const Weight wa = element(t, a, i);
        const Weight wb = element(t, b, j);
        if (wa.primary != wb.primary) return wa.primary < wb.primary ? -1 : 1;
        if (secondary == 0 && wa.secondary != wb.secondary) secondary = wa.secondary < wb.secondary ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return secondary;
}

template <class Text>
size_t commonUnits(const Text& a, const Text& b)
{
    const size_t common = std::min(a.size(), b.size());
    size_t k = 0;
    while (k < common && a.unit(k) == b.unit(k)) ++k;
    return k;
}

// Identical leading units compare equal in every weight: the comparison starts where they part.
template <class Text>
int compareByElements(const Text& a, const Text& b)
{
    return compareFrom(a, b, commonUnits(a, b));
}

// The same result as compareByElements, answered at the first differing unit where that unit
// decides: most texts a sort or a grouping compares are equal, or part at a plain ASCII
// character that starts a collation element in both. There a different primary weight of the
// two characters decides the order, because a digraph sorts right after its first letter and
// before the next letter ("c" < "cs" < "d"), so whatever follows cannot turn it round. A text
// that ends at such a boundary sorts before every longer one.
template <class Text>
int compareText(const Text& a, const Text& b)
{
    const size_t k = commonUnits(a, b);
    const bool aEnds = k == a.size(), bEnds = k == b.size();
    if (aEnds && bEnds) return 0;
    if (k == 0 || (a.unit(k - 1) < 0x80 && !digraphLetter(a.unit(k - 1)))) {
        if (aEnds) return -1;
        if (bEnds) return 1;
        const unsigned ua = a.unit(k), ub = b.unit(k);
        if (ua < 0x80 && ub < 0x80) {
            const Table& t = table();
            const std::uint32_t pa = t.w[ua].primary, pb = t.w[ub].primary;
            if (pa != pb) return pa < pb ? -1 : 1;
        }
    }
    return compareFrom(a, b, k);
}

template <class Text>
bool likeText(const Text& value, const Text& pattern)
{
    // Iterative wildcard match with one backtracking point, on folded code points.
    const Table& t = table();
    size_t v = 0, p = 0;
    size_t starP = SIZE_MAX, starV = 0;
    while (v < value.size()) {
        if (p < pattern.size()) {
            size_t pn = p;
            const char32_t pc = pattern.next(pn);
            if (pc == '*') {
                starP = pn;
                starV = v;
                p = pn;
                continue;
            }
            size_t vn = v;
            const char32_t vc = value.next(vn);
            if (pc == '?' || folded(t, pc) == folded(t, vc)) {
                p = pn;
                v = vn;
                continue;
            }
        }
        if (starP == SIZE_MAX) return false;
        // Let the last star swallow one more character and try again.
        value.next(starV);
        v = starV;
        p = starP;
    }
    while (p < pattern.size() && pattern.unit(p) == '*') ++p;
    return p == pattern.size();
}

// Folded letters that a character beyond the table also folds to while weighing differently
// (the Kelvin sign folds to "k", the Ångström sign to "å"): `like` takes them for one letter,
// the comparison does not, so no range of the comparison holds every text such a letter begins.
const std::array<bool, kTableSize>& foldsAcrossWeights()
{
    static const std::array<bool, kTableSize> mixed = [] {
        std::array<bool, kTableSize> m{};
        const Table& t = table();
        for (char32_t c = kTableSize; c < 0x10000; ++c) {
            const char32_t f = foldCase(c);
            if (f < kTableSize && t.w[f].primary != kOtherBase + f) m[f] = true;
        }
        return m;
    }();
    return mixed;
}

} // namespace

int huCompare(std::string_view a, std::string_view b) { return compareText(Utf8(a), Utf8(b)); }
int huCompare(const QString& a, const QString& b) { return compareText(Utf16(a), Utf16(b)); }

bool huPrefixRange(const QString& pattern, QString& from, QString& to)
{
    // The text before the first wildcard, and before the first letter whose texts no range
    // holds: a shorter beginning bounds a wider range that still holds every match.
    const Table& t = table();
    const auto& mixed = foldsAcrossWeights();
    const Utf16 p(pattern);
    size_t end = 0;
    for (size_t i = 0; i < p.size(); end = i) {
        const char32_t c = p.next(i);
        const char32_t f = folded(t, c);
        if (c == '*' || c == '?' || (f < kTableSize && mixed[f])) break;
    }
    if (end == 0) return false;
    const QString prefix = pattern.left(qsizetype(end));
    const Utf16 s(prefix);
    size_t last = 0;
    for (size_t i = 0; i < s.size();) {
        last = i;
        element(t, s, i);
    }
    // Every text the prefix begins parts from it at the prefix's last element at the latest,
    // and there it holds that element or a digraph the element begins ("c" → "cs"), which
    // weighs less than the character that follows the element's first letter in the
    // alphabet ("d"), and less than any character beyond the table's. (Should that character
    // join the element before it into a digraph, the bound only grows.)
    size_t k = last;
    const char32_t first = s.next(k);
    char32_t after = 0;
    if (first < kTableSize) {
        const char32_t f = t.fold[first];
        if (f < 0x7F && f != 'z' && f != '9') after = f + 1;
    }
    if (after == 0 && (first >= kTableSize ? kOtherBase + foldCase(first) : t.w[first].primary) >= kOtherBase + 0x10FFFF)
        return false;
    from = prefix;
    to = prefix.left(qsizetype(last)) + (after ? QString(QChar(char16_t(after))) : QString::fromUcs4(U"\U0010FFFF", 1));
    return true;
}

namespace detail {
int huCompareByElements(std::string_view a, std::string_view b) { return compareByElements(Utf8(a), Utf8(b)); }
int huCompareByElements(const QString& a, const QString& b) { return compareByElements(Utf16(a), Utf16(b)); }
} // namespace detail

bool jetLike(std::string_view value, std::string_view pattern) { return likeText(Utf8(value), Utf8(pattern)); }
bool jetLike(const QString& value, const QString& pattern) { return likeText(Utf16(value), Utf16(pattern)); }

} // namespace engine

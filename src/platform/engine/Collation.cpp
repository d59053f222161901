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
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper) return (c & 1) ? c + 1 : c;
        return (c & 1) ? c : c + 1;
    }
    return QChar::toCaseFolded(c);
}

namespace {

// Decodes one code point of UTF-8 at s[i] and advances i. Malformed bytes stand for themselves.
inline char32_t next(std::string_view s, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) { ++i; return b0; }
    int len = (b0 >= 0xF0) ? 4 : (b0 >= 0xE0) ? 3 : (b0 >= 0xC0) ? 2 : 1;
    if (len == 1 || i + size_t(len) > s.size()) { ++i; return b0; }
    char32_t c = b0 & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((b & 0xC0) != 0x80) { ++i; return b0; }
        c = (c << 6) | (b & 0x3F);
    }
    i += size_t(len);
    return c;
}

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

// Weights of the code points below 0x250 (Latin letters with their accents), computed once.
struct Table {
    std::array<Weight, 0x250> w{};
    Table()
    {
        for (char32_t c = 0; c < 0x250; ++c) {
            const char32_t f = foldCase(c);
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

inline char32_t peekFolded(std::string_view s, size_t i)
{
    if (i >= s.size()) return 0;
    return foldCase(next(s, i));
}

// Reads the next collation element (a letter, a digraph or any other character).
inline Weight element(std::string_view s, size_t& i)
{
    const char32_t c = next(s, i);
    if (c >= 0x250) return Weight{kOtherBase + foldCase(c), 0};
    Weight w = table().w[c];
    const char32_t f = foldCase(c);
    // Digraphs: cs, dz, dzs, gy, ly, ny, sz, ty, zs.
    switch (f) {
    case 'c':
        if (peekFolded(s, i) == 's') { ++i; w.primary = kCs; }
        break;
    case 'd':
        if (peekFolded(s, i) == 'z') {
            if (peekFolded(s, i + 1) == 's') { i += 2; w.primary = kDzs; }
            else { ++i; w.primary = kDz; }
        }
        break;
    case 'g': case 'l': case 'n': case 't':
        if (peekFolded(s, i) == 'y') {
            ++i;
            w.primary = f == 'g' ? kGy : f == 'l' ? kLy : f == 'n' ? kNy : kTy;
        }
        break;
    case 's':
        if (peekFolded(s, i) == 'z') { ++i; w.primary = kSz; }
        break;
    case 'z':
        if (peekFolded(s, i) == 's') { ++i; w.primary = kZs; }
        break;
    default:
        break;
    }
    return w;
}

} // namespace

int huCompare(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    int secondary = 0;
    while (i < a.size() && j < b.size()) {
        const Weight wa = element(a, i);
        const Weight wb = element(b, j);
        if (wa.primary != wb.primary) return wa.primary < wb.primary ? -1 : 1;
        if (secondary == 0 && wa.secondary != wb.secondary) secondary = wa.secondary < wb.secondary ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return secondary;
}

int huCompare(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return huCompare(std::string_view(ua.constData(), size_t(ua.size())),
                     std::string_view(ub.constData(), size_t(ub.size())));
}

bool jetLike(std::string_view value, std::string_view pattern)
{
    // Iterative wildcard match with one backtracking point, on folded code points.
    size_t v = 0, p = 0;
    size_t starP = std::string_view::npos, starV = 0;
    while (v < value.size()) {
        if (p < pattern.size()) {
            size_t pn = p;
            const char32_t pc = next(pattern, pn);
            if (pc == '*') {
                starP = pn;
                starV = v;
                p = pn;
                continue;
            }
            size_t vn = v;
            const char32_t vc = next(value, vn);
            if (pc == '?' || foldCase(pc) == foldCase(vc)) {
                p = pn;
                v = vn;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        // Let the last star swallow one more character and try again.
        next(value, starV);
        v = starV;
        p = starP;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool jetLike(const QString& value, const QString& pattern)
{
    const QByteArray uv = value.toUtf8(), up = pattern.toUtf8();
    return jetLike(std::string_view(uv.constData(), size_t(uv.size())),
                   std::string_view(up.constData(), size_t(up.size())));
}

} // namespace engine

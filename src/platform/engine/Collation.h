#pragma once
// Text comparison as the warehouse files have always compared text: letter case does not
// count (Hungarian letters included: 'árvíztűrő' equals 'ÁRVÍZTŰRŐ'), accents do ('a' is not
// 'á'), and the order is the Hungarian alphabet (Á right after A, Ő after Ö, "cs" after "c").

#include <QString>
#include <string_view>

namespace engine {

// <0, 0, >0 like strcmp, on UTF-8 text.
int huCompare(std::string_view a, std::string_view b);
int huCompare(const QString& a, const QString& b);

namespace detail {
// The same comparison read collation element by element, without the shortcuts huCompare takes:
// what those shortcuts are checked against.
int huCompareByElements(std::string_view a, std::string_view b);
int huCompareByElements(const QString& a, const QString& b);
} // namespace detail

// The original engine's `like`: `*` matches any run of characters, `?` one character,
// every other character stands for itself; letter case is ignored.
bool jetLike(std::string_view value, std::string_view pattern);
bool jetLike(const QString& value, const QString& pattern);

// The range of the comparison that holds every text a `like` pattern can match, for a pattern
// that begins with a text: from <= value < to. False when the pattern begins with a wildcard
// or no such range is known.
bool huPrefixRange(const QString& pattern, QString& from, QString& to);

// Folds one code point to lower case (Hungarian and other Latin letters).
char32_t foldCase(char32_t c);

} // namespace engine

#pragma once
// Numbers that change nothing or mean nothing as a quantity, a count or a rate, as a person types
// them and as a caller hands them to a book: figures shown and printed as 0, figures beyond what
// a number holds exactly, a figure below zero; and ordinary figures that are still taken.
#include "Format.h"

#include <QString>
#include <vector>

namespace support {

struct OddNumber {
    enum Kind { ShownAsZero, BeyondTheRange, BelowZero, Ordinary };
    const char* typed;
    double value;
    Kind kind;
};

inline const std::vector<OddNumber>& oddNumbers()
{
    static const std::vector<OddNumber> numbers = {
        {"1E-300", 1e-300, OddNumber::ShownAsZero},
        {"0,0000000000000001", 1e-16, OddNumber::ShownAsZero},
        {"4,9E-324", 4.9e-324, OddNumber::ShownAsZero},
        {"1E+30", 1e30, OddNumber::BeyondTheRange},
        {"1E+308", 1e308, OddNumber::BeyondTheRange},
        {"-1E+30", -1e30, OddNumber::BeyondTheRange},
        {"1E+300", 1e300, OddNumber::BeyondTheRange},
        {"-5", -5, OddNumber::BelowZero},
        {"2", 2, OddNumber::Ordinary},
        {"0,5", 0.5, OddNumber::Ordinary},
        {"0,000000000000001", 1e-15, OddNumber::Ordinary},   // the smallest figure shown as more than 0
    };
    return numbers;
}

// What a window or a book says for a quantity: its own zero message for a figure shown as 0 or
// below, the range message naming its box beyond the range; nothing for an ordinary figure.
inline QString quantityRefusal(const OddNumber& n, const QString& zeroText, const QString& box)
{
    switch (n.kind) {
    case OddNumber::ShownAsZero:
    case OddNumber::BelowZero: return zeroText;
    case OddNumber::BeyondTheRange: return ui::notHeldExactlyMessage(box);
    case OddNumber::Ordinary: break;
    }
    return {};
}

} // namespace support

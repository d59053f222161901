#pragma once
// Numbers that change nothing or mean nothing as a quantity, a count or a rate, as a person types
// them and as a caller hands them to a book: figures shown and printed as 0, figures beyond what
// a number holds exactly, figures below zero; and ordinary figures that are still taken. With them
// the messages a person must read about them, written out word for word: a test that compares
// with these fails when the program's words change, or the bounds they name.
#include <QString>
#include <vector>

namespace support {

struct OddNumber {
    enum Kind { ShownAsZero, BeyondTheRange, BelowZero, Ordinary };
    const char* typed;
    double value;
    Kind kind;
    // A quantity finer than a stock of whole units shows: added to or taken from one, the stock
    // would not move by it, so the stocking is refused.
    bool lostOnAWholeStock = false;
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
        {"-0,5", -0.5, OddNumber::BelowZero},   // below zero by less than one unit
        {"2", 2, OddNumber::Ordinary},
        {"0,5", 0.5, OddNumber::Ordinary},
        // The smallest figure shown as more than 0.
        {"0,000000000000001", 1e-15, OddNumber::Ordinary, /*lostOnAWholeStock=*/true},
    };
    return numbers;
}

// A quantity or price beyond what a number holds exactly, named by its box.
inline QString rangeMessage(const QString& box)
{
    return QStringLiteral("A(z) %1 mezőbe írt szám túl nagy vagy túl sok jegyű, nem tárolható pontosan! "
                          "Legfeljebb 15 értékes jegyű, legfeljebb 1 000 000 000 000 abszolút értékű szám adható meg.")
        .arg(box);
}

// A rate that is no rate, named by its box.
inline QString rateRangeMessage(const QString& box)
{
    return QStringLiteral("A(z) %1 mezőbe írt szám nem árfolyam: negatív, nullához túl közeli, túl nagy, vagy túl sok "
                          "jegyű, nem tárolható pontosan! Az árfolyam nullánál nagyobb (15 tizedesjegyre kerekítve sem "
                          "nulla), 1 000 000 000 000 000-nél kisebb, legfeljebb 15 értékes jegyű szám lehet; "
                          "árfolyamtáblában 0 is.")
        .arg(box);
}

// A typed text that is no number.
inline QString notANumberMessage(const QString& box, const QString& typed)
{
    return QStringLiteral("A(z) %1 mezőbe írt „%2” nem szám! Számot adjon meg, a tizedesjegyeket vesszővel elválasztva "
                          "(például 12,5).")
        .arg(box, typed);
}

// A stocking that the stored stock would not take exactly.
inline QString stockChangeMessage(const QString& article, const QString& stock, const QString& change,
                                  const QString& expected, const QString& stored)
{
    return QStringLiteral("A(z) %1 cikk készlete nem változna pontosan a mennyiséggel, a készletezés nem végezhető el! "
                          "Készlet: %2, változás: %3, az új készlet %4 volna, de %5 tárolódna.")
        .arg(article, stock, change, expected, stored);
}

// The beginning of that message, for a table of cases whose figures differ from case to case.
inline QString stockChangeMessageStart(const QString& article)
{
    return QStringLiteral("A(z) %1 cikk készlete nem változna pontosan a mennyiséggel").arg(article);
}

// What a window or a book says for a quantity: its own words for a figure shown as 0 or below zero
// (however far), the message of a figure above zero beyond the range naming its box; nothing for
// an ordinary figure (the stock may still refuse it, see lostOnAWholeStock).
inline QString quantityRefusal(const OddNumber& n, const QString& zeroText, const QString& box)
{
    switch (n.kind) {
    case OddNumber::ShownAsZero:
    case OddNumber::BelowZero: return zeroText;
    case OddNumber::BeyondTheRange: return n.value < 0 ? zeroText : rangeMessage(box);
    case OddNumber::Ordinary: break;
    }
    return {};
}

} // namespace support

#pragma once

#include <QtGlobal>

class QVariant;

#include <compare>
#include <limits>

// An amount of money in whole paise. Figures are made from exact decimals
// (quantities to 3 places, rates and percentages to 4) and rounded half away
// from zero to the paisa where they become a figure of a document, so no
// binary fraction ever reaches a total, the database or the page.
//
// A figure that paise cannot carry (made from a typed "inf", or beyond the
// bounds) is invalid: it stays invalid through arithmetic, compares as
// neither less, equal nor greater than anything, and its rupees() is NaN, so
// a form shows "Invalid amount" and a save refuses it instead of taking 0.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromPaise(qint64 paise) { return Money(paise); }
    static constexpr Money invalid() { return Money(0, false); }
    // The nearest paisa to the decimal that `rupees` stands for: a stored
    // 83.32499999999999 is the 83.325 an earlier build meant, so 83.33.
    // Not a finite number: invalid.
    static Money fromRupees(double rupees);
    // A value read back from the database (or a row map), as the lenient
    // reader takes it (empty, text that is no number or not finite: 0), to
    // the paisa: a residue of an earlier build's arithmetic is read right.
    static Money fromStored(const QVariant& value);
    // A real read straight from a statement, as fromStored takes it (not
    // finite: 0), without a QVariant.
    static Money fromStoredReal(double stored);
    // quantity x rate, to the paisa.
    static Money times(double quantity, double rate);

    constexpr bool isValid() const { return m_valid; }
    constexpr qint64 paise() const { return m_paise; }
    // The closest double to the figure, which prints as it; NaN when invalid.
    double rupees() const { return m_valid ? double(m_paise) / 100.0 : std::numeric_limits<double>::quiet_NaN(); }

    // This amount x percent / 100, to the paisa.
    Money percent(double percent) const;
    // This amount x percent / 100 / 2, to the paisa: one GST half.
    Money halfPercent(double percent) const;

    constexpr Money operator+(Money o) const { return Money(m_paise + o.m_paise, m_valid && o.m_valid); }
    constexpr Money operator-(Money o) const { return Money(m_paise - o.m_paise, m_valid && o.m_valid); }
    constexpr Money operator-() const { return Money(-m_paise, m_valid); }
    constexpr Money& operator+=(Money o) { return *this = *this + o; }
    constexpr Money& operator-=(Money o) { return *this = *this - o; }
    constexpr std::partial_ordering operator<=>(const Money& o) const
    {
        if (!m_valid || !o.m_valid)
            return std::partial_ordering::unordered;
        return m_paise <=> o.m_paise;
    }
    constexpr bool operator==(const Money& o) const { return m_valid && o.m_valid && m_paise == o.m_paise; }
    constexpr Money abs() const { return m_paise < 0 ? -*this : *this; }
    constexpr bool isZero() const { return m_valid && m_paise == 0; }

private:
    constexpr explicit Money(qint64 paise, bool valid = true) : m_paise(paise), m_valid(valid) {}
    qint64 m_paise = 0;
    bool m_valid = true;
};

// Rounds a figure in rupees to the paisa (the double of Money::fromRupees).
double roundToPaisa(double rupees);

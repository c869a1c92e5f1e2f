#pragma once

#include <QtGlobal>

#include <compare>

// An amount of money in whole paise. Figures are made from exact decimals
// (quantities to 3 places, rates and percentages to 4) and rounded half away
// from zero to the paisa where they become a figure of a document, so no
// binary fraction ever reaches a total, the database or the page.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromPaise(qint64 paise) { return Money(paise); }
    // The nearest paisa to the decimal that `rupees` stands for: a stored
    // 83.32499999999999 is the 83.325 an earlier build meant, so 83.33.
    static Money fromRupees(double rupees);
    // quantity x rate, to the paisa.
    static Money times(double quantity, double rate);

    constexpr qint64 paise() const { return m_paise; }
    // The closest double to the figure, which prints as it.
    double rupees() const { return double(m_paise) / 100.0; }

    // This amount x percent / 100, to the paisa.
    Money percent(double percent) const;
    // This amount x percent / 100 / 2, to the paisa: one GST half.
    Money halfPercent(double percent) const;

    constexpr Money operator+(Money o) const { return Money(m_paise + o.m_paise); }
    constexpr Money operator-(Money o) const { return Money(m_paise - o.m_paise); }
    constexpr Money operator-() const { return Money(-m_paise); }
    constexpr Money& operator+=(Money o) { m_paise += o.m_paise; return *this; }
    constexpr Money& operator-=(Money o) { m_paise -= o.m_paise; return *this; }
    constexpr auto operator<=>(const Money&) const = default;
    constexpr bool isZero() const { return m_paise == 0; }

private:
    constexpr explicit Money(qint64 paise) : m_paise(paise) {}
    qint64 m_paise = 0;
};

// Rounds a figure in rupees to the paisa (the double of Money::fromRupees).
double roundToPaisa(double rupees);

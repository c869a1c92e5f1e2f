#include "services/money.h"

#include "services/stored_number.h"

#include <algorithm>
#include <cmath>

namespace {

// The decimal `value` stands for, scaled by 10^decimals. Typed figures have
// few decimals, so the nearest whole number at that scale is exactly the
// decimal that was typed.
constexpr double kPowersOfTen[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};

__int128 scaled(double value, int decimals)
{
    if (!std::isfinite(value))
        return 0;
    // Figures are bounded far below this where they are read; clamp rather
    // than let a conversion overflow.
    const double x = std::clamp(value * kPowersOfTen[decimals], -9.0e18, 9.0e18);
    return __int128(std::llround(x));
}

// n / d rounded half away from zero; d > 0.
qint64 divideRounded(__int128 n, __int128 d)
{
    const __int128 q = (n < 0 ? -n : n);
    const __int128 r = (q + d / 2) / d;
    return qint64(n < 0 ? -r : r);
}

} // namespace

Money Money::fromRupees(double rupees)
{
    // A stored Inf of an earlier build, or a typed "inf", is no amount.
    if (!std::isfinite(rupees))
        return invalid();
    // Six places first: a residue of binary arithmetic below a millionth of a
    // rupee is noise, not half a paisa. The millionths fit 64 bits (scaled
    // clamps them), so reports that read a figure per row pay no wide division.
    const qint64 millionths = qint64(scaled(rupees, 6));
    const qint64 magnitude = millionths < 0 ? -millionths : millionths;
    const qint64 paise = (magnitude + 5000) / 10000;
    return Money(millionths < 0 ? -paise : paise);
}

Money Money::fromStored(const QVariant& value)
{
    return fromRupees(Format::readNumber(value));
}

Money Money::fromStoredReal(double stored)
{
    return std::isfinite(stored) ? fromRupees(stored) : Money();
}

Money Money::times(double quantity, double rate)
{
    // quantity in thousandths x rate in ten-thousandths = 10^-7 rupees.
    return Money(divideRounded(scaled(quantity, 3) * scaled(rate, 4), 100000));
}

Money Money::percent(double percent) const
{
    if (!m_valid)
        return invalid();
    return Money(divideRounded(__int128(m_paise) * scaled(percent, 4), 1000000));
}

Money Money::halfPercent(double percent) const
{
    if (!m_valid)
        return invalid();
    return Money(divideRounded(__int128(m_paise) * scaled(percent, 4), 2000000));
}

double roundToPaisa(double rupees)
{
    // Beyond what paise can hold (or not a number at all) a figure is shown as it is.
    if (!std::isfinite(rupees) || std::fabs(rupees) >= 9.0e12)
        return rupees;
    return Money::fromRupees(rupees).rupees();
}

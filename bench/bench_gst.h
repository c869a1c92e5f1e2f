#pragma once

#include "bench_fixture.h"
#include "services/tax_returns.h"

namespace Bench {

// GSTR-3B as the program reads it: outward taxable value and tax, then
// eligible input taxable value and tax, in paise.
inline Figures gstr3bFigures(const TaxReturns::Gstr3b& g)
{
    Figures f;
    f.paise[0] = g.outward.taxable.paise();
    f.paise[1] = (g.outward.cgst + g.outward.sgst + g.outward.igst).paise();
    f.paise[2] = g.eligibleItc.taxable.paise();
    f.paise[3] = (g.eligibleItc.cgst + g.eligibleItc.sgst + g.eligibleItc.igst).paise();
    return f;
}

} // namespace Bench

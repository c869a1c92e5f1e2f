/*
 * Narrows cheque rows by passing three column names to the shared search in
 * TableOracle::rowsHolding.
 */
#include "support/cheque_oracle.h"

#include "support/table_oracle.h"

namespace ChequeOracle {

Rows filterCheques(const Rows& shown, const QString& search)
{
    return TableOracle::rowsHolding(shown, search, {"party_name", "cheque_no", "status"});
}

} // namespace ChequeOracle

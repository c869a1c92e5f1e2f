/*
 * Builds the one notifier on the first call to instance().
 */
#include "ui/active_year.h"

ActiveYear& ActiveYear::instance()
{
    static ActiveYear notifier;
    return notifier;
}

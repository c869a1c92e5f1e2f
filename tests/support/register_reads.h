#pragma once

#include "services/register_page.h"
#include "services/sale_service.h"
#include "support/test_env.h"

#include <QtTest>

#include <functional>
#include <optional>

// A register read as its screen reads it scrolled to the end: one window
// after another, each below the last row read. A window longer than asked,
// or one that says more rows follow yet holds none, fails the test.
namespace RegisterReads {

using WindowReader =
    std::function<RegisterPage::Window(DatabaseHandle&, const QString& search, std::optional<qint64> beforeId, int limit)>;

// `read(db, beforeId)` answers a window with `more`; `itemsOf` its rows; `idOf` a row's key.
template <typename Read, typename ItemsOf, typename IdOf>
auto everyWindow(TestEnv& env, Read read, ItemsOf itemsOf, IdOf idOf, int window)
{
    using Window = decltype(read(std::declval<DatabaseHandle&>(), std::optional<qint64>()));
    using Items = std::decay_t<decltype(itemsOf(std::declval<const Window&>()))>;
    Items all;
    std::optional<qint64> before;
    // A bound, so that a reader that never ends fails rather than hangs.
    for (int windows = 0; windows < 10000; ++windows) {
        const Window page = env.db([&](DatabaseHandle& db) { return read(db, before); });
        const Items items = itemsOf(page);
        if (!QTest::qVerify(items.size() <= window, "items.size() <= window", "a window longer than asked", __FILE__,
                            __LINE__))
            break;
        all.append(items);
        if (!page.more)
            break;
        if (!QTest::qVerify(!items.isEmpty(), "!items.isEmpty()", "more rows said to follow an empty window", __FILE__,
                            __LINE__))
            break;
        before = idOf(items.last());
    }
    return all;
}

// Every row of `search` from a register's window reader.
Rows windows(TestEnv& env, const WindowReader& read, const QString& search = {}, int window = 2);
// Every sale of the sales register matching `search`.
QVector<SaleService::SaleListing> saleWindows(TestEnv& env, const QString& search = {}, int window = 2);

// The sales register's rows by plain SQL (the rule it lists by: sales of
// type "Sale" whose is_pos is 0 or null, newest first, with the customer's
// name as party_name): id, invoice_no, party_name and date.
Rows plainSales(DatabaseHandle& db);
// A row of plainSales against SaleOracle::matchesSearch.
bool saleMatches(const Row& row, const QString& query);

} // namespace RegisterReads

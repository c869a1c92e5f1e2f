#pragma once

#include "support/test_env.h"

#include <QString>

// What the triggers kept of the item ledger against what the lines say now:
// a row of the kept order or a product's totals that differ, or empty.
inline QString keptLedgerDisagreement(TestEnv& env)
{
    const QString columns =
        QStringLiteral("id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity");
    const QString sums = QStringLiteral("SELECT product_id, SUM(net_milli), SUM(odd), SUM(untyped) FROM stock_movements GROUP BY product_id");
    const QString totals = QStringLiteral("SELECT product_id, net_milli, odd, untyped FROM stock_ledger_totals");
    const QList<std::pair<QString, QString>> checks{
        {QStringLiteral("lines say, not kept"),
         QStringLiteral("SELECT %1 FROM stock_movement_rows EXCEPT SELECT %1 FROM stock_movements").arg(columns)},
        {QStringLiteral("kept, lines do not say"),
         QStringLiteral("SELECT %1 FROM stock_movements EXCEPT SELECT %1 FROM stock_movement_rows").arg(columns)},
        {QStringLiteral("movements' sum not in the totals"), sums + QStringLiteral(" EXCEPT ") + totals},
        {QStringLiteral("totals not the movements' sum"),
         totals + QStringLiteral(" WHERE net_milli <> 0 OR odd <> 0 OR untyped <> 0 EXCEPT ") + sums},
    };
    for (const auto& [what, sql] : checks) {
        const Rows rows = env.query(sql);
        if (!rows.isEmpty()) {
            QStringList values;
            for (auto it = rows.first().constBegin(); it != rows.first().constEnd(); ++it)
                values << it.key() + QLatin1Char('=') + it.value().toString();
            return what + QStringLiteral(": ") + values.join(QStringLiteral(", "));
        }
    }
    return {};
}

// Takes the kept order and totals out of the file, with the triggers and view
// that keep them: the file is then read as one made without them.
inline void dropKeptLedger(TestEnv& env)
{
    const Rows objects = env.query(QStringLiteral(
        "SELECT type, name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%stock_movements%' "
        "UNION ALL VALUES ('view', 'stock_movement_rows'), ('table', 'stock_movements'), ('table', 'stock_ledger_totals')"));
    for (const Row& o : objects)
        env.exec(QStringLiteral("DROP %1 %2").arg(o.value(QStringLiteral("type")).toString(), o.value(QStringLiteral("name")).toString()));
}

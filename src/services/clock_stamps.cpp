/*
 * Keeps one table of stamped columns and formats Clock::now() for them. valueFor answers for a
 * single column, while filled completes a whole row before its insert; both look up the same list,
 * so a column added there reaches both.
 */
#include "services/clock_stamps.h"

#include "services/clock.h"

#include <QDateTime>

const QList<ClockStamps::Column>& ClockStamps::columns()
{
    // As assets/schema writes them: strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')
    // and, for a stock row, strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime').
    static const QList<Column> all{
        {QStringLiteral("tenants"), QStringLiteral("created_at"), QStringLiteral("yyyy-MM-dd HH:mm:ss")},
        {QStringLiteral("users"), QStringLiteral("created_at"), QStringLiteral("yyyy-MM-dd HH:mm:ss")},
        {QStringLiteral("accounts"), QStringLiteral("created_at"), QStringLiteral("yyyy-MM-dd HH:mm:ss")},
        {QStringLiteral("inventory"), QStringLiteral("last_updated"), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")},
    };
    return all;
}

QString ClockStamps::valueFor(const QString& table, const QString& column)
{
    for (const Column& c : columns()) {
        // Converted to local time first, so a clock fixed in UTC still gives local text.
        if (c.table == table && c.column == column)
            return Clock::now().toLocalTime().toString(c.format);
    }
    return {};
}

Row ClockStamps::filled(const QString& table, const Row& row)
{
    Row out = row;
    for (const Column& c : columns()) {
        // Presence decides, not content: a stamp given as null stays null.
        if (c.table == table && !out.contains(c.column))
            out.insert(c.column, Clock::now().toLocalTime().toString(c.format));
    }
    return out;
}

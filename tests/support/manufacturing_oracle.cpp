/*
 * Reads work orders and job work orders in full with the names they refer to, and tests rows of
 * four registers against a search needle. Each matcher only names its columns and leaves the
 * comparison to one shared helper. Job work orders take two reads, with the item lines grouped in
 * memory and then attached to their orders.
 */
#include "support/manufacturing_oracle.h"

#include <QHash>

namespace ManufacturingOracle {

namespace {

QString lower(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().toLower();
}

// Both sides are lowered here, so the needle may come in any case. An empty needle matches the
// first column; a null or absent column matches nothing else.
bool anyHolds(const Row& row, std::initializer_list<const char*> columns, const QString& needle)
{
    const QString n = needle.toLower();
    for (const char* column : columns) {
        if (lower(row.value(QString::fromLatin1(column))).contains(n))
            return true;
    }
    return false;
}

} // namespace

bool processingMatches(const Row& batch, const QString& needle)
{
    return anyHolds(batch, {"batch_no", "status"}, needle);
}

bool bomMatches(const Row& bom, const QString& needle)
{
    return anyHolds(bom, {"name", "finished_good_name"}, needle);
}

Rows loadWorkOrders(DatabaseHandle& db)
{
    // The product is reached through the BOM, so an order whose BOM is gone has neither name but
    // is still listed.
    return db.querySql(QStringLiteral(
        "SELECT w.*, b.name AS bom_name, p.name AS finished_good_name, w.target_quantity AS planned_quantity"
        " FROM manufacturing_work_orders w LEFT JOIN boms b ON b.id = w.bom_id"
        " LEFT JOIN products p ON p.id = b.product_id ORDER BY w.id DESC"));
}

bool workOrderMatches(const Row& order, const QString& needle)
{
    return anyHolds(order, {"work_order_no", "bom_name", "finished_good_name"}, needle);
}

Rows loadJobWorkOrders(DatabaseHandle& db)
{
    Rows orders = db.querySql(QStringLiteral("SELECT o.*, a.name AS vendor_name FROM job_work_orders o"
                                             " LEFT JOIN accounts a ON a.id = o.account_id ORDER BY o.id DESC"));
    // Lines are read by ascending id, so each order's list keeps that order.
    QHash<qint64, QVariantList> items;
    const Rows lines = db.querySql(QStringLiteral("SELECT i.*, p.name AS product_name, p.unit AS unit FROM job_work_items i"
                                                  " LEFT JOIN products p ON p.id = i.product_id ORDER BY i.id"));
    for (const Row& line : lines)
        items[line.value(QStringLiteral("job_work_order_id")).toLongLong()].append(line);
    // An order without lines gets an empty list, so the items key is always present.
    for (Row& o : orders)
        o.insert(QStringLiteral("items"), items.value(o.value(QStringLiteral("id")).toLongLong()));
    return orders;
}

bool jobWorkMatches(const Row& order, const QString& needle)
{
    return anyHolds(order, {"vendor_name", "challan_no"}, needle);
}

} // namespace ManufacturingOracle

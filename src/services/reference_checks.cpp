#include "services/reference_checks.h"

namespace ReferenceChecks {

const QList<Reference>& accountReferences()
{
    static const QList<Reference> refs = {
        {"ledgers", "account_id"},
        {"transactions", "account_id"},
        {"transactions", "commission_account_id"},
        {"sales", "account_id"},
        {"purchases", "account_id"},
        // Later subsystems: vouchers, party ledgers, cheques, advances ...
        {"voucher_entries", "account_id"},
        {"party_ledgers", "account_id"},
        {"cheques", "account_id"},
        {"farmer_advances", "account_id"},
        {"job_work_orders", "account_id"},
    };
    return refs;
}

const QList<Reference>& productReferences()
{
    static const QList<Reference> refs = {
        {"transaction_items", "product_id"},
        {"order_items", "product_id"},
        // Later subsystems: quotation, challan, bill-of-materials, processing and batch lines.
        {"quotation_items", "product_id"},
        {"challan_items", "product_id"},
        {"boms", "product_id"},
        {"bom_items", "raw_material_product_id"},
        {"processing_inputs", "product_id"},
        {"processing_outputs", "product_id"},
        {"job_work_items", "product_id"},
        {"product_batches", "product_id"},
    };
    return refs;
}

const QList<Reference>& godownReferences()
{
    static const QList<Reference> refs = {
        {"inventory", "branch_id", "quantity <> 0"},
    };
    return refs;
}

QString firstReference(DatabaseHandle& db, const QList<Reference>& refs, qint64 id)
{
    for (const Reference& r : refs) {
        const QString table = QString::fromLatin1(r.table);
        const QString column = QString::fromLatin1(r.column);
        // A table of a subsystem this database does not hold yet is skipped; a
        // listed column that is missing is a fault in the list, never a pass.
        if (!db.tableExists(table))
            continue;
        if (!db.columns(table).contains(column))
            throw DatabaseError(QStringLiteral("Reference check: table %1 has no column %2").arg(table, column));
        QString where = DatabaseHandle::quoteName(column) + QStringLiteral(" = ?");
        if (r.extraWhere)
            where += QStringLiteral(" AND ") + QString::fromLatin1(r.extraWhere);
        if (!db.queryTable(table, where, {id}, {}, 1).isEmpty())
            return table;
    }
    return {};
}

} // namespace ReferenceChecks

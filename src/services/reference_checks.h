#pragma once

#include "services/database_handle.h"

#include <QList>

// Who refers to a master record. A record that any stored row names cannot
// be deleted. Each subsystem that adds a table naming accounts, products or
// godowns adds it to the lists in reference_checks.cpp; tables not in this
// database are skipped, a listed table without its column throws DatabaseError.
namespace ReferenceChecks {

struct Reference {
    const char* table;
    const char* column;
    const char* extraWhere = nullptr; // optional further condition, e.g. "quantity <> 0"
};

const QList<Reference>& accountReferences();
const QList<Reference>& productReferences();
const QList<Reference>& godownReferences();

// The first referring table that holds a row naming `id`, or an empty text.
// Throws DatabaseError when a listed table exists without its column.
QString firstReference(DatabaseHandle& db, const QList<Reference>& refs, qint64 id);

inline bool isAccountReferenced(DatabaseHandle& db, qint64 id) { return !firstReference(db, accountReferences(), id).isEmpty(); }
inline bool isProductReferenced(DatabaseHandle& db, qint64 id) { return !firstReference(db, productReferences(), id).isEmpty(); }
// A godown is held by its stock rows with a non-zero quantity.
inline bool isGodownReferenced(DatabaseHandle& db, qint64 id) { return !firstReference(db, godownReferences(), id).isEmpty(); }

} // namespace ReferenceChecks

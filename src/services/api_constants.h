#pragma once

#include <QString>

// Endpoint texts. Endpoints are fixed in code; only ids of stored rows are appended.
namespace ApiConstants {
inline QString deleteAccountGroup(qint64 id) { return QStringLiteral("account-groups/") + QString::number(id); }
} // namespace ApiConstants

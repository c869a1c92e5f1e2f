#pragma once

#include "services/admin/admin_access.h"
#include "services/database_handle.h"
#include "services/outcome.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The messaging settings row: provider, credentials (stored sealed), SMS
// fallback, auto-send, and the wallet balance that only a verified top-up
// raises.
namespace Communications {

struct Settings {
    std::optional<qint64> id;
    QString provider = QStringLiteral("managed");
    double waCredits = 0;
    QString wabaAccessToken;      // credential
    QString wabaPhoneNumberId;
    QString wabaBusinessAccountId;
    QString whatsappUrl;
    QString whatsappInstanceId;
    QString whatsappApiKey;       // credential
    QString smsApiKey;            // credential
    bool autoSendInvoice = false;
};

// The stored credential columns.
QStringList credentialColumns();

// A stored row read with a key: credentials opened (a clear legacy value
// unchanged; one that does not open reads empty), defaults for absent values.
Settings fromRow(const Row& row, const QByteArray& key);

// The row with the highest id, or the defaults when there is none.
Settings load(DatabaseHandle& db, const QByteArray& key);

// The settings as save stores them: every text trimmed. A screen that stays
// open after its save shows these.
Settings stored(const Settings& settings);

// Stores every field (texts trimmed, credentials sealed) but the wallet
// balance: updates settings.id, or inserts when it has none. Administrators
// only; logs the save without the credentials. Done carries the row id and
// "Settings Saved Successfully!".
Outcome save(DatabaseHandle& db, const Settings& settings, qint64 tenantId, const AdminAccess::Actor& actor,
             const QByteArray& key);

// "Approx. N messages remaining": floor(credits / 1.5).
qint64 messagesLeft(double credits);

// The provider cards, in order.
struct Provider {
    QString value;
    QString title;
    QString description;
    QString badge;
    QColor colour;
};
QList<Provider> providers();

} // namespace Communications

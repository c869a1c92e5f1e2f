#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"

#include <QFuture>
#include <QVariantMap>

#include <optional>

// The offline request facade: screens read, save and delete by endpoint name
// as if talking to a web service, and every answer comes from the local
// database as an envelope {status, error, message, data}. Holds no state.
//
// The async operations run on the database thread. A failure to open the
// database reaches the caller as a DatabaseError in the future; every other
// failure comes back inside the envelope, worded as every failure is
// (Saving::failure). The *On variants are the same operations, synchronous,
// on a given handle.
class ApiService {
public:
    QFuture<QVariantMap> getApi(const QString& endpoint) const;
    QFuture<QVariantMap> postApi(const QString& endpoint, const QVariantMap& data) const;
    // saveOn on the database thread: what a screen saves through the facade.
    QFuture<Outcome> save(const QString& endpoint, const QVariantMap& data) const;
    QFuture<QVariantMap> deleteApi(const QString& endpoint) const;
    QFuture<QVariantMap> login(const QString& identity, const QString& password) const;

    static QString mapEndpointToTable(const QString& endpoint);

    // The list-reading rule for a response's data. Throws std::invalid_argument
    // when a map's entry under key/data/items is present but not a list.
    static Rows parseSafeList(const QVariant& data, const QString& key);

    static QVariantMap getApiOn(DatabaseHandle& db, const QString& endpoint);
    // tenantPreference: the stored tenant_id preference text, absent when not set.
    static QVariantMap postApiOn(DatabaseHandle& db, const QString& endpoint, const QVariantMap& data,
                                 const std::optional<QString>& tenantPreference);
    // The write of postApiOn in the save shell (Saving::save): one
    // transaction; a value its column cannot store is refused with the
    // check's text ("Enter a valid amount", "Enter a valid date"); a
    // database failure, a missing table among them, is Saving::failure.
    // Done carries the row's id.
    static Outcome saveOn(DatabaseHandle& db, const QString& endpoint, const QVariantMap& data,
                          const std::optional<QString>& tenantPreference);
    static QVariantMap deleteApiOn(DatabaseHandle& db, const QString& endpoint);
    // Looks the user up and checks the password; writes no preferences.
    static QVariantMap loginOn(DatabaseHandle& db, const QString& identity, const QString& password);
    // Writes the signed-in state (name, the role's name, tenant_id, user_id
    // and token) for a user row in one write of the store; throws when it
    // cannot be written.
    static void writeSignedIn(const QVariantMap& user, const QString& roleName);

    static constexpr const char* kOfflineToken = "standalone_mode_sign_in_tag";
};

// True when a response envelope reports success (status 200, or 201 where accepted).
bool isOk(const QVariantMap& response, bool accept201 = false);

/*
 * Reads and writes the messaging settings row and supplies the provider cards. load() picks the
 * newest row and fromRow() turns it into Settings, opening the three credentials with the caller's
 * key. save() goes the other way: stored() trims the texts, the credentials are sealed, and the
 * row is updated or inserted together with a log line. The wallet balance is read but not written
 * here.
 */
#include "services/admin/communications.h"

#include "services/admin/audit_log.h"
#include "services/admin/credential_cipher.h"
#include "services/saving.h"

#include <QDebug>

#include <cmath>

namespace Communications {

// These are the columns save() seals and fromRow() opens. Both name the columns themselves, so a
// new credential has to be added in all three places.
QStringList credentialColumns()
{
    return {QStringLiteral("waba_access_token"), QStringLiteral("whatsapp_api_key"), QStringLiteral("sms_api_key")};
}

namespace {

// An absent column and an SQL NULL both read as an empty string.
QString text(const Row& row, const char* key)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString();
}

QString credential(const Row& row, const char* key, const QByteArray& secret)
{
    const auto opened = CredentialCipher::open(text(row, key), secret);
    // No value here means a sealed text that did not open. The log names the column only, never
    // the stored text, and the rest of the settings still load.
    if (!opened) {
        qDebug().noquote() << "Error loading communication settings: a stored credential cannot be read ("
                                  + QString::fromLatin1(key) + ")";
        return {};
    }
    return *opened;
}

} // namespace

Settings fromRow(const Row& row, const QByteArray& key)
{
    Settings s;
    const QVariant id = row.value(QStringLiteral("id"));
    // Without an id the member stays unset, which later makes save() insert instead of update.
    if (id.isValid() && !id.isNull())
        s.id = id.toLongLong();
    const QVariant provider = row.value(QStringLiteral("whatsapp_provider"));
    // NULL keeps the default "managed"; an empty string is a value and replaces it.
    if (provider.isValid() && !provider.isNull())
        s.provider = provider.toString();
    bool ok = false;
    const double credits = text(row, "wa_credits").toDouble(&ok);
    s.waCredits = ok && std::isfinite(credits) ? credits : 0;
    s.wabaAccessToken = credential(row, "waba_access_token", key);
    s.wabaPhoneNumberId = text(row, "waba_phone_number_id");
    s.wabaBusinessAccountId = text(row, "waba_business_account_id");
    s.whatsappUrl = text(row, "whatsapp_url");
    s.whatsappInstanceId = text(row, "whatsapp_instance_id");
    s.whatsappApiKey = credential(row, "whatsapp_api_key", key);
    s.smsApiKey = credential(row, "sms_api_key", key);
    // Only the text "1" switches this on; NULL, 0 or another word leaves it off.
    s.autoSendInvoice = text(row, "auto_send_invoice") == QStringLiteral("1");
    return s;
}

Settings load(DatabaseHandle& db, const QByteArray& key)
{
    const Rows rows = db.querySql(QStringLiteral("SELECT * FROM communications ORDER BY id DESC LIMIT 1"));
    return rows.isEmpty() ? Settings{} : fromRow(rows.first(), key);
}

Settings stored(const Settings& settings)
{
    Settings s = settings;
    // Trims the copy in place through pointers to its members. Id, provider, balance and the
    // auto-send flag pass through as given.
    for (QString* text : {&s.wabaAccessToken, &s.wabaPhoneNumberId, &s.wabaBusinessAccountId, &s.whatsappUrl,
                          &s.whatsappInstanceId, &s.whatsappApiKey, &s.smsApiKey})
        *text = text->trimmed();
    return s;
}

Outcome save(DatabaseHandle& db, const Settings& settings, qint64 tenantId, const AdminAccess::Actor& actor,
             const QByteArray& key)
{
    const Settings s = stored(settings);
    const QString logPrefix = QStringLiteral("Communications Save Error: ");
    return Saving::save(db, QString(), logPrefix, [&](DatabaseHandle& tx) {
        // Checked inside the save, before anything is sealed or written, so a refused user changes
        // nothing.
        if (auto refusal = AdminAccess::refuseUnlessAdministrator(tx, actor))
            return *refusal;
        // wa_credits is left out on purpose of the row: a screen opened before a top-up would
        // otherwise write its old balance back. Each seal() draws a new nonce, so the credential
        // columns change on every save even when the credentials do not.
        const Row row{{"tenant_id", tenantId},
                      {"whatsapp_provider", s.provider},
                      {"waba_access_token", CredentialCipher::seal(s.wabaAccessToken, key)},
                      {"waba_phone_number_id", s.wabaPhoneNumberId},
                      {"waba_business_account_id", s.wabaBusinessAccountId},
                      {"whatsapp_url", s.whatsappUrl},
                      {"whatsapp_instance_id", s.whatsappInstanceId},
                      {"whatsapp_api_key", CredentialCipher::seal(s.whatsappApiKey, key)},
                      {"sms_api_key", CredentialCipher::seal(s.smsApiKey, key)},
                      {"auto_send_invoice", s.autoSendInvoice ? 1 : 0}};
        qint64 id = 0;
        if (s.id) {
            id = *s.id;
            // Zero rows means the id no longer exists. That is reported as a failure and does not
            // fall back to an insert.
            if (tx.updateRows(QStringLiteral("communications"), row, QStringLiteral("id = ?"), {id}) == 0)
                return Saving::failure(QStringLiteral("Settings row %1 not found").arg(id), logPrefix);
        } else {
            id = tx.insertRow(QStringLiteral("communications"), row);
        }
        // Only the provider and the auto-send state go into the log text, no credential.
        AuditLog::write(tx, actor.name, QStringLiteral("Communications"), QStringLiteral("Update Settings"),
                        QStringLiteral("Saved the messaging settings (provider %1, auto-send %2).")
                            .arg(s.provider, s.autoSendInvoice ? QStringLiteral("on") : QStringLiteral("off")));
        return Outcome::done(id, QStringLiteral("Settings Saved Successfully!"));
    });
}

qint64 messagesLeft(double credits)
{
    // The finite test comes first because converting NaN or infinity to an integer is undefined.
    // Zero and negative balances give 0.
    if (!std::isfinite(credits) || credits <= 0)
        return 0;
    // Part messages are dropped: 10 / 1.5 is 6.67 and gives 6, while a balance of 1.4 gives 0.
    return qint64(std::floor(credits / 1.5));
}

// The list order is the card order. The first field is the provider's value, and "managed" is also
// the default in Settings.
QList<Provider> providers()
{
    return {
        {QStringLiteral("managed"), QStringLiteral("Managed API"),
         QStringLiteral("Zero config. Uses official API to send approved PDFs instantly."),
         QStringLiteral("₹1 / Message"), QColor(0xFF10B981)},
        {QStringLiteral("waba"), QStringLiteral("Official WABA"),
         QStringLiteral("Connect your Meta account. Pay Meta directly."), QStringLiteral("Meta Billed"),
         QColor(0xFF6366F1)},
        {QStringLiteral("instance"), QStringLiteral("Custom Instance"),
         QStringLiteral("Bring your own EvolutionAPI instance. Requires technical setup."),
         QStringLiteral("Unlimited Msgs"), QColor(0xFF2563EB)},
    };
}

} // namespace Communications

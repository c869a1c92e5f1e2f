/*
 * Loads and saves the firm's own details and decides how its logo is shown. Records arrive either
 * from the table through load() or from an answer unpacked by recordFrom(), and fromRecord() turns
 * them into a Profile. save() trims the texts with stored(), writes the single profile row,
 * creating it when missing, and copies four fields to the tenant row in the same save.
 */
#include "services/admin/firm_profile.h"

#include "services/saving.h"

namespace FirmProfile {

Row recordFrom(const QVariant& data)
{
    if (data.typeId() == QMetaType::QVariantList) {
        const QVariantList list = data.toList();
        // Only the first element counts; one that is not a map converts to an empty record.
        return list.isEmpty() ? Row{} : list.first().toMap();
    }
    if (data.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = data.toMap();
        for (const char* key : {"company_profile", "company", "data"}) {
            const QVariant v = map.value(QString::fromLatin1(key));
            // The first key with a non-null value decides, and the later ones are not tried.
            if (v.isValid() && !v.isNull())
                return v.toMap();
        }
        return map;
    }
    return {};
}

std::optional<QString> storedLogo(const Row& record)
{
    // An empty logo_url is a value and ends the search; only an absent or null one lets logo_path
    // answer. logoKind() treats the empty text as no logo.
    for (const char* key : {"logo_url", "logo_path"}) {
        const QVariant v = record.value(QString::fromLatin1(key));
        if (v.isValid() && !v.isNull())
            return v.toString();
    }
    return std::nullopt;
}

Profile fromRecord(const Row& record)
{
    auto text = [&](const char* key) {
        const QVariant v = record.value(QString::fromLatin1(key));
        return v.isNull() ? QString() : v.toString();
    };
    Profile p;
    p.businessName = text("business_name");
    p.ownerName = text("owner_name");
    p.gstNo = text("gst_no");
    p.phone = text("phone");
    p.email = text("email");
    p.address = text("address");
    const QVariant state = record.value(QStringLiteral("state_id"));
    if (state.isValid() && !state.isNull()) {
        bool ok = false;
        // Parsed through text, so a number 27 and a string "27" both give 27. Text that is not a
        // whole number leaves the state unset instead of becoming 0.
        const qint64 id = state.toString().toLongLong(&ok);
        if (ok)
            p.stateId = id;
    }
    p.logo = storedLogo(record);
    return p;
}

Profile load(DatabaseHandle& db)
{
    const Rows rows = db.querySql(QStringLiteral("SELECT * FROM company_profile WHERE id = 1"));
    return rows.isEmpty() ? Profile{} : fromRecord(rows.first());
}

Profile stored(const Profile& profile)
{
    Profile p = profile;
    // The state id and the logo are not in this list and stay exactly as given.
    for (QString* text : {&p.businessName, &p.ownerName, &p.gstNo, &p.phone, &p.email, &p.address})
        *text = text->trimmed();
    return p;
}

Outcome save(DatabaseHandle& db, const Profile& typed, qint64 tenantId, const AdminAccess::Actor& actor)
{
    const Profile profile = stored(typed);
    return Saving::save(db, QString(), QStringLiteral("Firm Profile Save Error: "), [&](DatabaseHandle& tx) {
        if (auto refusal = AdminAccess::refuseUnlessAdministrator(tx, actor))
            return *refusal;
        // An unset state or logo is written as NULL rather than left out, so clearing it in the
        // form also clears the stored value.
        const Row row{{"business_name", profile.businessName},
                      {"owner_name", profile.ownerName},
                      {"gst_no", profile.gstNo},
                      {"phone", profile.phone},
                      {"email", profile.email},
                      {"address", profile.address},
                      {"state_id", profile.stateId ? QVariant(*profile.stateId) : QVariant()},
                      {"logo_url", profile.logo ? QVariant(*profile.logo) : QVariant()}};
        // Zero updated rows means the profile does not exist yet. The insert sets id 1 explicitly,
        // since load() and this update look for that id and would not find a row numbered
        // otherwise.
        if (tx.updateRows(QStringLiteral("company_profile"), row, QStringLiteral("id = 1"), {}) == 0) {
            Row withId = row;
            withId.insert(QStringLiteral("id"), 1);
            tx.insertRow(QStringLiteral("company_profile"), withId);
        }
        // Printed documents read the tenant row.
        tx.updateRows(QStringLiteral("tenants"),
                      {{"business_name", row.value("business_name")},
                       {"gst_no", row.value("gst_no")},
                       {"phone", row.value("phone")},
                       {"address", row.value("address")}},
                      QStringLiteral("id = ?"), {tenantId});
        // The id reported is the fixed profile row, not the tenant's.
        return Outcome::done(1, QStringLiteral("Firm Profile Updated Successfully!"));
    });
}

LogoKind logoKind(const std::optional<QString>& pickedFile, const std::optional<QString>& stored)
{
    // A newly picked file wins over the stored logo, so the form previews it before saving. An
    // empty path counts as nothing picked.
    if (pickedFile && !pickedFile->isEmpty())
        return LogoKind::PickedFile;
    if (stored && !stored->isEmpty())
        return stored->startsWith(QStringLiteral("http")) ? LogoKind::Network : LogoKind::File;
    return LogoKind::AddPhoto;
}

} // namespace FirmProfile

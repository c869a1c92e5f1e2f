#pragma once

#include "services/admin/admin_access.h"
#include "services/database_handle.h"
#include "services/outcome.h"

#include <QString>
#include <QVariant>

#include <optional>

// The firm profile: row 1 of company_profile, mirrored into the tenant row
// that printed documents read.
namespace FirmProfile {

struct Profile {
    QString businessName;
    QString ownerName;
    QString gstNo;
    QString phone;
    QString email;
    QString address;
    std::optional<qint64> stateId;
    std::optional<QString> logo; // a file path or web address; none when null
};

// The profile record from a facade answer's data: a non-empty list's first
// row; a map's "company_profile", else "company", else "data", else the map
// itself; anything else an empty record.
Row recordFrom(const QVariant& data);
// The stored logo text: logo_url, or logo_path when logo_url is absent or null.
std::optional<QString> storedLogo(const Row& record);
// A record read into the form (absent texts empty; state id parsed).
Profile fromRecord(const Row& record);

// Row 1, or an empty profile when the row is missing.
Profile load(DatabaseHandle& db);

// The profile as save stores it: its texts trimmed. A screen that stays open
// after its save shows this.
Profile stored(const Profile& profile);

// Saves row 1 (texts trimmed) and the tenant's business name, GSTIN, phone
// and address in one transaction; administrators only. Done carries
// "Firm Profile Updated Successfully!"; failed "Error: " and the reason.
Outcome save(DatabaseHandle& db, const Profile& profile, qint64 tenantId, const AdminAccess::Actor& actor);

// What the logo circle shows, first match wins.
enum class LogoKind { PickedFile, Network, File, AddPhoto };
LogoKind logoKind(const std::optional<QString>& pickedFile, const std::optional<QString>& stored);

} // namespace FirmProfile

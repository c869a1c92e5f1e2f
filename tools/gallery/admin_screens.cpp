/*
 * Adds the administration screens to the gallery's list. The registrations run during static
 * initialisation, before main, and store functions, so no widget is built until the render loop
 * reaches the entry. For each picture the loop runs the seed on a fresh copy of the template
 * database, then make, then prepare once the screen has settled. Seeds therefore do not pile up,
 * and several entries can share one.
 */
#include "tools/gallery/gallery.h"

#include "views/admin/audit_logs_screen.h"
#include "views/admin/backup_screen.h"
#include "views/admin/communications_screen.h"
#include "views/admin/company_profile_screen.h"
#include "views/admin/financial_years_screen.h"
#include "views/admin/user_form_screen.h"
#include "views/admin/users_screen.h"
#include "services/clock.h"

namespace {
// Has to stand above the registrations: objects in one source file are initialised in order of
// definition, and the entries that name this list copy it while they are being built.
const QList<QSize> kSizes = {QSize(1280, 720), QSize(420, 800)};

// The signed-in user's role loses its rights: the screen refuses.
void demoteAdministrator(DatabaseHandle& db)
{
    // With no WHERE clause this empties the rights of every role, so it does not matter which one
    // user 1 holds. The role preference still says Administrator; what changes is the database
    // row.
    db.execute(QStringLiteral("UPDATE user_roles SET permissions = '{}'"));
}

void seedYears(DatabaseHandle& db)
{
    // Clears any flag the template has set, so 2025-2026 is the one active year once the rows
    // below are in.
    db.execute(QStringLiteral("UPDATE financial_years SET is_active = 0"));
    db.insertRow("financial_years", {{"name", "2024-2025"}, {"start_date", "2024-04-01"}, {"end_date", "2025-03-31"}, {"is_active", 0}});
    db.insertRow("financial_years", {{"name", "2025-2026"}, {"start_date", "2025-04-01"}, {"end_date", "2026-03-31"}, {"is_active", 1}});
    db.insertRow("financial_years", {{"name", "2026-2027"}, {"start_date", "2026-04-01"}, {"end_date", "2027-03-31"}, {"is_active", 0}});
}

void seedLog(DatabaseHandle& db)
{
    // The date is the day of the run while the times are fixed: the first entry is stored as that
    // date followed by T09:02:11.000.
    const QString today = Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    const QList<QStringList> lines = {
        {"Admin", "Authentication", "Sign In", "Signed in as admin@kestro.local.", "09:02:11"},
        {"Admin", "Financial Years", "Update", "Activated financial year 2026-2027.", "09:15:40"},
        {"Meena", "Users", "Create", "Created user Ravi Kumar (ravi@shop.in).", "10:01:05"},
        {"Admin", "Database", "Backup", "Generated a local database backup Kestro_Offline_Backup_1765700000000.db.", "11:30:27"},
        {"ravi@shop.in", "Authentication", "Sign In Failed", "Failed sign-in attempt for ravi@shop.in.", "12:45:00"},
        {"Admin", "Users", "Delete", "", "13:05:59"},
    };
    // An empty description goes in as a null QVariant instead of an empty string; the Delete line
    // is the one that takes this path.
    for (const QStringList& l : lines)
        db.insertRow("audit_logs", {{"user_name", l[0]}, {"module", l[1]}, {"action", l[2]},
                                    {"description", l[3].isEmpty() ? QVariant() : QVariant(l[3])},
                                    {"created_at", today + "T" + l[4] + ".000"}, {"ip_address", "localhost"}});
}
} // namespace

KESTRO_GALLERY({.name = "financial_years", .make = [] { return new FinancialYearsScreen; }, .sizes = kSizes, .seed = seedYears});
// The cast in prepare is unchecked, so it must name the class that make builds.
KESTRO_GALLERY({.name = "financial_years_add",
                .make = [] { return new FinancialYearsScreen; },
                .seed = seedYears,
                .prepare = [](QWidget* s) { static_cast<FinancialYearsScreen*>(s)->showAddFYDialog(); }});
KESTRO_GALLERY({.name = "audit_logs", .make = [] { return new AuditLogsScreen; }, .sizes = kSizes, .seed = seedLog});
KESTRO_GALLERY({.name = "audit_logs_empty", .make = [] { return new AuditLogsScreen; }});
KESTRO_GALLERY({.name = "backup", .make = [] { return new BackupScreen; }, .sizes = kSizes});
KESTRO_GALLERY({.name = "backup_not_administrator", .make = [] { return new BackupScreen; }, .seed = demoteAdministrator});

namespace {
void seedStaff(DatabaseHandle& db)
{
    // The id is kept because the two Cashier users below refer to it; its number depends on the
    // roles already in the template.
    const qint64 cashier = db.insertRow("user_roles", {{"tenant_id", 1}, {"name", "Cashier"}, {"permissions", "{}"}});
    db.insertRow("users", {{"tenant_id", 1}, {"role_id", cashier}, {"name", "Ravi Kumar"}, {"email", "ravi@shop.in"},
                           {"phone", "9876500001"}, {"status", 1}});
    db.insertRow("users", {{"tenant_id", 1}, {"role_id", cashier}, {"name", "Meena"}, {"email", "meena@shop.in"},
                           {"status", 0}});
    // This seed creates no role 999, so the row shows a user whose role_id may match nothing, with
    // no e-mail or phone either.
    db.insertRow("users", {{"tenant_id", 1}, {"role_id", 999}, {"name", "Old Account"}, {"status", 1}});
}
} // namespace

KESTRO_GALLERY({.name = "users", .make = [] { return new UsersScreen; }, .sizes = kSizes, .seed = seedStaff});
KESTRO_GALLERY({.name = "user_form_new", .make = [] { return new UserFormScreen({}); }, .sizes = kSizes});
KESTRO_GALLERY({.name = "user_form_edit",
                .make = [] {
                    // Written by hand and passed straight to the form; the entry has no seed.
                    // Status 0 and the missing phone set it apart from user_form_edit_active.
                    return new UserFormScreen({}, Row{{"id", 2}, {"name", "Meena"}, {"email", "meena@shop.in"},
                                                      {"role_id", 2}, {"role_name", "Cashier"}, {"status", 0}});
                }});

KESTRO_GALLERY({.name = "company_profile", .make = [] { return new CompanyProfileScreen; }, .sizes = kSizes});
KESTRO_GALLERY({.name = "communications",
                .make = [] { return new CommunicationsScreen; },
                .sizes = kSizes,
                .seed = [](DatabaseHandle& db) { db.insertRow("communications", {{"wa_credits", 1250.75}}); }});
KESTRO_GALLERY({.name = "communications_recharge",
                .make = [] { return new CommunicationsScreen; },
                .prepare = [](QWidget* s) { static_cast<CommunicationsScreen*>(s)->openTopupSheet(); }});

KESTRO_GALLERY({.name = "financial_years_switch_confirm",
                .make = [] { return new FinancialYearsScreen; },
                .seed = seedYears,
                .prepare =
                    [](QWidget* s) {
                        // Also written by hand: id 4 is the third seeded year when the highest
                        // year id in the template is 1.
                        static_cast<FinancialYearsScreen*>(s)->confirmActivation(Row{{"id", 4}, {"name", "2026-2027"}});
                    }});
KESTRO_GALLERY({.name = "user_form_edit_active",
                .make = [] {
                    return new UserFormScreen({}, Row{{"id", 2}, {"name", "Ravi Kumar"}, {"email", "ravi@shop.in"},
                                                      {"phone", "9876500001"}, {"role_id", 2}, {"role_name", "Cashier"},
                                                      {"status", 1}});
                }});

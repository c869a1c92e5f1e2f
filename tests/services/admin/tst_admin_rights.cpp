// Every administration action, tried by a staff user whose role holds no
// rights and by the administrator: the service itself refuses the staff user
// and writes nothing, whatever screen or caller asked.
#include "services/admin/audit_log.h"
#include "services/admin/backup.h"
#include "services/admin/communications.h"
#include "services/admin/financial_years.h"
#include "services/admin/firm_profile.h"
#include "services/admin/staff.h"
#include "support/test_env.h"

#include <sqlite3.h>

#include <QtTest>

#include <functional>

namespace {

// The refusal an action met, or an empty text when it went ahead.
using Attempt = std::function<QString(DatabaseHandle& db, const AdminAccess::Actor& actor, const QString& dbPath)>;

// Only a refusal gives text. An outcome that failed for another reason also yields an empty one,
// so the tests tell refused from not refused, not success from failure.
QString refusalOf(const Outcome& o)
{
    return o.isRefused() ? o.message : QString();
}

// A read that answers rows refuses by throwing.
template <typename Read>
QString refusalOfRead(Read&& read)
{
    // Only the missing right is caught. Any other exception passes on and fails the test instead
    // of being taken for a refusal.
    try {
        read();
    } catch (const AdminAccess::NotAdministrator& e) {
        return e.message();
    }
    return {};
}

struct Action {
    // Serves as the row label and is also compared in onlyAnAdministratorActs to find the action
    // with a fixture write, so a renamed activation must be changed there too.
    const char* name;
    Attempt attempt;
};

// The test rows refer to these entries by position, and the list is built anew on each call, so
// its order must not depend on anything that changes between calls.
QList<Action> actions()
{
    return {
        {"add a financial year",
         [](DatabaseHandle& db, const AdminAccess::Actor& a, const QString&) {
             return refusalOf(FinancialYears::add(db, "2040-2041", "2040-04-01", "2041-03-31", a));
         }},
        {"activate a financial year",
         [](DatabaseHandle& db, const AdminAccess::Actor& a, const QString&) {
             // The year to activate is inserted by the attempt itself, whoever the actor is. This
             // one row is counted among the writes and allowed for at the end of the test.
             const qint64 id = db.insertRow("financial_years", {{"name", "2041-2042"}, {"is_active", 0}});
             return refusalOf(FinancialYears::activate(db, id, a));
         }},
        {"read a day of the security log",
         [](DatabaseHandle& db, const AdminAccess::Actor& a, const QString&) {
             // The rows read are dropped; what matters is whether the call throws.
             return refusalOfRead([&] { AuditLog::readDay(db, QDate(2026, 3, 5), a); });
         }},
        {"list the staff users",
         [](DatabaseHandle& db, const AdminAccess::Actor& a, const QString&) {
             return refusalOfRead([&] { Staff::listUsers(db, a); });
         }},
        {"make a backup",
         [](DatabaseHandle& db, const AdminAccess::Actor& a, const QString& path) {
             return refusalOf(Backup::make(db, path, a).outcome);
         }},
        {"save the firm profile",
         [](DatabaseHandle& db, const AdminAccess::Actor& a, const QString&) {
             FirmProfile::Profile p;
             p.businessName = "Renamed";
             return refusalOf(FirmProfile::save(db, p, 1, a));
         }},
        {"save the communications settings",
         [](DatabaseHandle& db, const AdminAccess::Actor& a, const QString&) {
             return refusalOf(Communications::save(db, Communications::Settings{}, 1, a, QByteArray(32, 'k')));
         }},
        {"make the cashier an administrator",
         [](DatabaseHandle& db, const AdminAccess::Actor& a, const QString&) {
             const Row admin = db.querySql("SELECT role_id FROM users ORDER BY id LIMIT 1").first();
             Staff::UserForm f;
             // Relies on the clerk that onlyAnAdministratorActs inserts before the attempt. The
             // form then gives that user the role of the first user in the table.
             f.userId = db.querySql("SELECT id FROM users WHERE email = 'clerk@shop.in'").first().value("id").toLongLong();
             f.name = "Clerk";
             f.email = "clerk@shop.in";
             f.roleId = admin.value("role_id").toLongLong();
             f.roleText = "Admin";
             return refusalOf(Staff::saveUser(db, f, 1, a));
         }},
    };
}

} // namespace

class TestAdminRights : public QObject {
    Q_OBJECT
    QTemporaryDir m_cache;
private slots:
    // Sends backups to a temporary folder, so the administrator's run leaves nothing behind once
    // the test object is gone.
    void initTestCase() { Backup::setPrivateFolderForTests(m_cache.filePath("backups")); }

    void onlyAnAdministratorActs_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("administrator");
        const QList<Action> all = actions();
        for (int i = 0; i < all.size(); ++i) {
            // Each action is tried twice, so the eight actions give 16 rows. Only the index
            // travels in the row.
            QTest::addRow("%s, staff user", all[i].name) << i << false;
            QTest::addRow("%s, administrator", all[i].name) << i << true;
        }
    }
    void onlyAnAdministratorActs()
    {
        QFETCH(int, action);
        QFETCH(bool, administrator);
        TestEnv env;
        const qint64 adminId = env.query("SELECT id FROM users ORDER BY id LIMIT 1").first().value("id").toLongLong();
        // The role exists but its permissions are an empty JSON object, so the clerk is a proper
        // user who simply holds no rights.
        const qint64 role = env.insert("user_roles", {{"tenant_id", 1}, {"name", "Cashier"}, {"permissions", "{}"}});
        const qint64 cashier = env.insert("users", {{"tenant_id", 1}, {"role_id", role}, {"name", "Clerk"},
                                                    {"email", "clerk@shop.in"}, {"status", 1}});
        const AdminAccess::Actor actor = administrator ? AdminAccess::Actor{adminId, "Admin"}
                                                       : AdminAccess::Actor{cashier, "Clerk"};
        const Attempt attempt = actions().at(action).attempt;
        const QString path = env.dbPath();
        // Brings the refusal and the write count out of the database callback together.
        struct Answer {
            QString refusal;
            qint64 writes = 0;
        };
        const Answer answer = env.db([&](DatabaseHandle& db) {
            // SQLite counts the rows changed since the connection was opened, triggers included.
            // Taking the difference on the same connection leaves out the setup above.
            const qint64 before = sqlite3_total_changes64(db.raw());
            Answer a;
            a.refusal = attempt(db, actor, path);
            a.writes = sqlite3_total_changes64(db.raw()) - before;
            return a;
        });
        // For the administrator it is enough that nothing was refused; how much the action wrote
        // is not compared.
        if (administrator) {
            QVERIFY2(answer.refusal.isEmpty(), qPrintable(answer.refusal));
            return;
        }
        QCOMPARE(answer.refusal, AdminAccess::kAdminOnly);
        // Only the activation fixture's year is written: the action itself writes nothing.
        const qint64 fixtureWrites = QByteArray(actions().at(action).name) == "activate a financial year" ? 1 : 0;
        QCOMPARE(answer.writes, fixtureWrites);
        // Asked again after the attempt, because the last action tries to give this very clerk the
        // administrator's role.
        QVERIFY(!env.db([&](DatabaseHandle& db) { return AdminAccess::isAdministrator(db, actor); }));
    }
};

QTEST_MAIN(TestAdminRights)
#include "tst_admin_rights.moc"

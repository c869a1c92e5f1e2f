/*
 * Checks how a staff form turns into rows of users and user_roles, which saves are refused, who
 * counts as an administrator and who may stay signed in. Most tests that save start from Staffed,
 * take a form from newUser for an addition or from editOf for a change, adjust a few fields and
 * pass it to Staffed::save. The result is then compared with rows queried from the same database.
 * A refused save is judged by its message and also by the tables, since one save can touch a role,
 * a user and the audit log and must leave none of it half done. Form checks, role matching and
 * menu rules work on plain values without a database.
 */
#include "build_settings.h"
#include "services/admin/admin_access.h"
#include "services/admin/staff.h"
#include "services/api_service.h"
#include "services/password_hash.h"
#include "services/preferences.h"
#include "support/test_env.h"

#include <QtTest>

namespace {
// The default actor for Staffed::save. In lastActiveAdministratorKept this same user is also the
// one being edited, so there the administrator acts on his own row.
const AdminAccess::Actor kAdmin{1, QStringLiteral("Admin")};

// A small staff: the seeded administrator (id 1, role 1 "Admin"), a clerk
// role and one active clerk.
struct Staffed {
    TestEnv env;
    qint64 clerkRole = 0;
    qint64 clerk = 0;
    Staffed()
    {
        // newUser names role 2 outright, so this has to stay the first role added after the seeded
        // one. The empty permissions object makes its holders ordinary users.
        clerkRole = env.insert("user_roles", {{"tenant_id", 1}, {"name", "Clerk"}, {"permissions", "{}"}});
        // duplicateIdentityRefused clashes with exactly this e-mail and phone, so a change here
        // has to be made in its table too. The hash is a real one, which lets
        // blankPasswordKeepsTheHash compare it before and after a save.
        clerk = env.insert("users", {{"tenant_id", 1}, {"name", "Ravi"}, {"email", "ravi@shop.in"},
                                     {"phone", "9876543210"}, {"role_id", clerkRole}, {"status", 1},
                                     {"password_hash", PasswordHash::hash("ravi-pass")}});
    }
    // Returns the outcome unchecked because many callers expect a refusal. Passing another actor
    // is how a save without administrator rights is tried.
    Outcome save(const Staff::UserForm& form, const AdminAccess::Actor& actor = kAdmin)
    {
        return env.db([&](DatabaseHandle& db) { return Staff::saveUser(db, form, 1, actor); });
    }
    // An unknown id gives an empty row here, so a comparison fails with a readable message where
    // first() on an empty list would stop the program.
    Row user(qint64 id) { return env.query("SELECT * FROM users WHERE id = ?", {id}).value(0); }
    // Joins every column of every audit row into one text, so a leaked password is found whichever
    // column it landed in.
    QString auditText()
    {
        QStringList all;
        for (const Row& r : env.query("SELECT * FROM audit_logs"))
            for (const QVariant& v : r)
                all << v.toString();
        return all.join('\n');
    }
};

// A form without userId is an addition, and this one is complete enough to be saved as it stands.
// Tests that want a typed role must clear roleId and set isNewRole as well as change roleText.
Staff::UserForm newUser(const QString& email, const QString& phone = {})
{
    Staff::UserForm f;
    f.name = "Meena";
    f.email = email;
    f.phone = phone;
    f.password = "s3cret-Pass";
    f.roleText = "Clerk";
    f.roleId = 2;
    return f;
}

// Turns a stored row into the form for editing it. The password stays blank, which means the old
// hash is kept, and roleText is left unset because roleId already names the role. The status goes
// through isActiveStatus since rows can hold it as a number or as text.
Staff::UserForm editOf(const Row& row)
{
    Staff::UserForm f;
    f.userId = row.value("id").toLongLong();
    f.name = row.value("name").toString();
    f.email = row.value("email").toString();
    f.phone = row.value("phone").toString();
    f.roleId = row.value("role_id").toLongLong();
    f.isActive = Staff::isActiveStatus(row.value("status"));
    return f;
}
} // namespace

class TestStaff : public QObject {
    Q_OBJECT
private slots:
    // Users come back with the highest id first: the one added here, then the clerk, then the
    // administrator.
    void listShowsRoleNamesNewestFirst()
    {
        Staffed s;
        // Role 77 does not exist. A plain inner join with user_roles would drop this user from the
        // list, so the query has to keep users whose role is missing.
        const qint64 orphan = s.env.insert("users", {{"name", "Old"}, {"email", "old@x.in"}, {"role_id", 77}, {"status", "1"}});
        const Rows users = s.env.db([](DatabaseHandle& db) { return Staff::listUsers(db, kAdmin); });
        QCOMPARE(users.size(), 3);
        QCOMPARE(users[0].value("id"), QVariant(orphan));
        QVERIFY(users[0].value("role_name").isNull()); // the screen shows "None"
        QCOMPARE(users[1].value("role_name"), QVariant("Clerk"));
        QCOMPARE(users[2].value("role_name"), QVariant("Admin"));
        QVERIFY(users[2].contains("password_hash")); // every column of the row
        const Rows roles = s.env.db([](DatabaseHandle& db) { return Staff::listRoles(db); });
        QCOMPARE(roles.size(), 2);
        QCOMPARE(roles[0].value("name"), QVariant("Admin"));
        QCOMPARE(roles[1].value("name"), QVariant("Clerk"));
    }

    // The expected map holds one message for each faulty field and is empty when the form is in
    // order.
    void fieldChecks_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QVariantMap>("errors");
        QTest::newRow("all good") << false << "Meena" << "m@x.in" << "pw" << QVariantMap{};
        QTest::newRow("empty name") << false << "" << "m@x.in" << "pw" << QVariantMap{{"name", "Required"}};
        // The check looks at the text as typed, without trimming, so three blanks count as a name.
        QTest::newRow("name of blanks passes") << false << "   " << "m@x.in" << "pw" << QVariantMap{};
        QTest::newRow("empty e-mail") << false << "M" << "" << "pw" << QVariantMap{{"email", "Required"}};
        QTest::newRow("e-mail without @") << false << "M" << "meena.x.in" << "pw" << QVariantMap{{"email", "Invalid Email"}};
        QTest::newRow("new user without password")
            << false << "M" << "m@x.in" << "" << QVariantMap{{"password", "Required for new users"}};
        // The blank password that is an error for a new user is accepted here, because it means
        // the password stays as it is.
        QTest::newRow("edit without password") << true << "M" << "m@x.in" << "" << QVariantMap{};
        // All faults are reported together, so the screen can mark the three fields at once.
        QTest::newRow("everything missing") << false << "" << "" << ""
                                            << QVariantMap{{"name", "Required"},
                                                           {"email", "Required"},
                                                           {"password", "Required for new users"}};
    }
    void fieldChecks()
    {
        QFETCH(bool, editing);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QVariantMap, errors);
        Staff::UserForm f;
        // Only the presence of an id makes this an edit. No user 5 has to exist, as the check
        // never sees a database.
        if (editing)
            f.userId = 5;
        f.name = name;
        f.email = email;
        f.password = password;
        QVariantMap got;
        const auto e = Staff::fieldErrors(f);
        // Copied into a QVariantMap, the type of the expected column, so that the two can be
        // compared whole.
        for (auto it = e.begin(); it != e.end(); ++it)
            got.insert(it.key(), it.value());
        QCOMPARE(got, errors);
    }

    void roleTextChoosesOrCreates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("roleId"); // 0: none
        QTest::addColumn<bool>("isNew");
        QTest::newRow("exact") << "Clerk" << qint64(2) << false;
        QTest::newRow("other case") << "cLERK" << qint64(2) << false;
        // Both role 3 "Accounts" and role 4 "ACCOUNTS" match when case is ignored, and the earlier
        // one in the list wins.
        QTest::newRow("first of two equal names") << "accounts" << qint64(3) << false;
        // Choosing a role needs the whole name, while suggesting one needs only a part: "Cler" may
        // bring up Clerk as a suggestion but still counts as a new role.
        QTest::newRow("part of a name") << "Cler" << qint64(0) << true;
        QTest::newRow("unknown") << "Cashier" << qint64(0) << true;
        QTest::newRow("empty") << "" << qint64(0) << true;
    }
    void roleTextChoosesOrCreates()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, roleId);
        QFETCH(bool, isNew);
        const Rows roles{{{"id", 1}, {"name", "Admin"}},
                         {{"id", 2}, {"name", "Clerk"}},
                         {{"id", 3}, {"name", "Accounts"}},
                         {{"id", 4}, {"name", "ACCOUNTS"}}};
        const auto choice = Staff::matchRole(roles, typed);
        QCOMPARE(choice.isNewRole, isNew);
        // With no match the optional is empty and becomes 0, the table's mark for none; no role in
        // the list has that id.
        QCOMPARE(choice.roleId.value_or(0), roleId);
        // Suggestions: everything for an empty text, else the names containing it.
        const Rows suggested = Staff::suggestRoles(roles, typed);
        for (const Row& r : suggested)
            QVERIFY(r.value("name").toString().contains(typed, Qt::CaseInsensitive));
        if (typed.isEmpty())
            QCOMPARE(suggested.size(), roles.size());
    }

    // Follows one save through all it touches: the new role, the user that refers to it, the
    // sign-in and the audit log.
    void newUserWithTypedRoleCreatesBoth()
    {
        Staffed s;
        Staff::UserForm f = newUser("  Meena@Shop.in ", " 9000000001 ");
        f.name = "  Meena  ";
        f.roleText = "  Cashier ";
        // With no id chosen and isNewRole set, the role has to be made from the typed text.
        f.roleId.reset();
        f.isNewRole = true;
        const Outcome o = s.save(f);
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QCOMPARE(o.message, QString("User Profile Saved Successfully!"));
        // Found by its trimmed name, so "  Cashier " lost its blanks on the way in.
        const Row role = s.env.query("SELECT * FROM user_roles WHERE name = 'Cashier'").value(0);
        // A role made by typing a name starts without any rights, so it can't turn its user into
        // an administrator.
        QCOMPARE(role.value("permissions"), QVariant("{}"));
        QCOMPARE(role.value("tenant_id"), QVariant(qint64(1)));
        const Row u = s.user(o.id);
        QCOMPARE(u.value("name"), QVariant("Meena"));
        // Only the blanks go; the capitals are stored as typed, although duplicates are looked for
        // without regard to case.
        QCOMPARE(u.value("email"), QVariant("Meena@Shop.in"));
        QCOMPARE(u.value("phone"), QVariant("9000000001"));
        QCOMPARE(u.value("role_id"), role.value("id"));
        QCOMPARE(u.value("status"), QVariant(qint64(1)));
        QVERIFY(PasswordHash::verify(u.value("password_hash").toString(), "s3cret-Pass"));
        // The new user can sign in, and is no administrator.
        const QVariantMap signIn = s.env.db([](DatabaseHandle& db) { return ApiService::loginOn(db, "Meena@Shop.in", "s3cret-Pass"); });
        QCOMPARE(signIn.value("status").toInt(), 200);
        QVERIFY(!s.env.db([&](DatabaseHandle& db) { return AdminAccess::isAdministrator(db, o.id); }));
        // Logged, with neither the password nor its hash.
        const QStringList actions = [&] {
            QStringList a;
            // Read in id order, so the comparison below also fixes the sequence: the role is
            // logged before the user who needs it.
            for (const Row& r : s.env.query("SELECT action FROM audit_logs ORDER BY id"))
                a << r.value("action").toString();
            return a;
        }();
        // The sign-in above is a security event of its own.
        QCOMPARE(actions, (QStringList{"Create Role", "Create User", "Sign In"}));
        const QString log = s.auditText();
        // Shows that the log has content about this user. Without it, an empty log would pass the
        // two checks that follow.
        QVERIFY(log.contains("Meena@Shop.in"));
        QVERIFY(!log.contains("s3cret-Pass"));
        QVERIFY(!log.contains("$argon2id$"));
    }

    void blankPasswordKeepsTheHash()
    {
        Staffed s;
        const QString before = s.user(s.clerk).value("password_hash").toString();
        Staff::UserForm f = editOf(s.user(s.clerk));
        f.name = "Ravi Kumar";
        QVERIFY(s.save(f).isDone());
        // The form was saved with a blank password, so the hash must be the same text as before
        // while the name changes.
        QCOMPARE(s.user(s.clerk).value("password_hash").toString(), before);
        QCOMPARE(s.user(s.clerk).value("name"), QVariant("Ravi Kumar"));

        f.password = " new pass "; // taken exactly as typed
        QVERIFY(s.save(f).isDone());
        const QString after = s.user(s.clerk).value("password_hash").toString();
        QVERIFY(after != before);
        // A different hash alone would not tell which password was stored. Verifying with both
        // blanks shows that passwords are not trimmed, unlike names, e-mails and phones.
        QVERIFY(PasswordHash::verify(after, " new pass "));
        // Two saves but one entry: the first, with the password left blank, must not be logged as
        // a change.
        QVERIFY(s.env.query("SELECT 1 FROM audit_logs WHERE action = 'Change Password'").size() == 1);
        QVERIFY(!s.auditText().contains("new pass"));
    }

    void roleIsRequired_data()
    {
        QTest::addColumn<qint64>("roleId"); // 0: none chosen
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing chosen") << qint64(0) << false << "";
        // A typed role name must hold more than blanks, otherwise a role without a visible name
        // would be created.
        QTest::newRow("blank text as a new role") << qint64(0) << true << "   ";
        QTest::newRow("empty text as a new role") << qint64(0) << true << "";
    }
    void roleIsRequired()
    {
        QFETCH(qint64, roleId);
        QFETCH(bool, isNew);
        QFETCH(QString, typed);
        Staffed s;
        Staff::UserForm f = newUser("new@x.in");
        // 0 in the table becomes an empty optional, which is how the form says that no role was
        // chosen.
        f.roleId = roleId ? std::optional<qint64>(roleId) : std::nullopt;
        f.isNewRole = isNew;
        f.roleText = typed;
        const Outcome o = s.save(f);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, Staff::kSelectRole);
        // Two users and two roles are what Staffed starts with, so the refused save added neither.
        QCOMPARE(s.env.query("SELECT * FROM users").size(), 2);
        QCOMPARE(s.env.query("SELECT * FROM user_roles").size(), 2);
    }

    // E-mails are compared trimmed and without regard to case, phones trimmed. A match on either
    // one is enough for a refusal.
    void duplicateIdentityRefused_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same e-mail") << "ravi@shop.in" << "" << true;
        QTest::newRow("e-mail in other case with blanks") << "  RAVI@Shop.IN " << "" << true;
        QTest::newRow("same phone") << "other@shop.in" << "9876543210" << true;
        QTest::newRow("same phone with blanks") << "other@shop.in" << " 9876543210 " << true;
        // The seeded administrator's address is a build setting, so the test uses the macro and
        // holds for whatever value is set.
        QTest::newRow("administrator's e-mail") << QString(KESTRO_ADMIN_IDENTITY) << "" << true;
        QTest::newRow("empty phones never clash") << "other@shop.in" << "" << false;
        QTest::newRow("different identities") << "other@shop.in" << "9000000002" << false;
    }
    void duplicateIdentityRefused()
    {
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(bool, refused);
        Staffed s;
        // Someone without a phone must already exist, or the row "empty phones never clash" would
        // have nothing to clash with.
        s.env.insert("users", {{"name", "No phone"}, {"email", "nophone@x.in"}, {"phone", ""}, {"role_id", 2}, {"status", 1}});
        Staff::UserForm f = newUser(email, phone);
        f.isNewRole = true; // a refusal must not leave the role behind
        f.roleId.reset();
        f.roleText = "Packer";
        const Outcome o = s.save(f);
        if (refused) {
            QVERIFY(o.isRefused());
            QCOMPARE(o.message, Staff::kDuplicateIdentity);
            // Whether the role is created before or after the duplicate is noticed, none may
            // remain once the save is refused.
            QCOMPARE(s.env.query("SELECT * FROM user_roles WHERE name = 'Packer'").size(), 0);
        } else {
            QVERIFY2(o.isDone(), qPrintable(o.message));
        }
    }

    void editingKeepsOwnIdentity()
    {
        Staffed s;
        Staff::UserForm f = editOf(s.user(s.clerk));
        f.email = "RAVI@shop.in";
        QVERIFY(s.save(f).isDone());
    }

    // At least one active administrator must remain after a save, or nobody could manage staff any
    // more. Deactivating the last one and giving him another role are both refused, while edits
    // that keep his role and status go through.
    void lastActiveAdministratorKept_data()
    {
        QTest::addColumn<bool>("secondAdmin");
        QTest::addColumn<bool>("deactivate");
        QTest::addColumn<QString>("moveTo"); // "", "clerk" or "new"
        QTest::addColumn<bool>("refused");
        QTest::newRow("deactivate the only one") << false << true << "" << true;
        QTest::newRow("move the only one to another role") << false << false << "clerk" << true;
        // The typed role would be created without rights, so this takes away the last
        // administrator just as moving him to the clerk role does.
        QTest::newRow("move the only one to a typed role") << false << false << "new" << true;
        QTest::newRow("rename the only one") << false << false << "" << false;
        QTest::newRow("deactivate with another admin") << true << true << "" << false;
        QTest::newRow("move with another admin") << true << false << "clerk" << false;
    }
    void lastActiveAdministratorKept()
    {
        QFETCH(bool, secondAdmin);
        QFETCH(bool, deactivate);
        QFETCH(QString, moveTo);
        QFETCH(bool, refused);
        Staffed s;
        // An inactive administrator does not count.
        s.env.insert("users", {{"name", "Gone"}, {"email", "gone@x.in"}, {"role_id", 1}, {"status", 0}});
        if (secondAdmin)
            s.env.insert("users", {{"name", "Boss"}, {"email", "boss@x.in"}, {"role_id", 1}, {"status", 1}});
        Staff::UserForm f = editOf(s.user(1));
        // Set in every case as a marker: the stored name stays "Admin" after a refusal and becomes
        // "Owner" after a save.
        f.name = "Owner";
        if (deactivate)
            f.isActive = false;
        if (moveTo == "clerk")
            f.roleId = s.clerkRole;
        // Here the refusal must also leave no "Viewer" role behind, which is checked further down.
        if (moveTo == "new") {
            f.roleId.reset();
            f.isNewRole = true;
            f.roleText = "Viewer";
        }
        const Outcome o = s.save(f);
        if (refused) {
            QVERIFY(o.isRefused());
            QCOMPARE(o.message, Staff::kLastAdministrator);
            QCOMPARE(s.user(1).value("name"), QVariant("Admin"));
            QCOMPARE(s.env.query("SELECT * FROM user_roles WHERE name = 'Viewer'").size(), 0);
        } else {
            QVERIFY2(o.isDone(), qPrintable(o.message));
            QCOMPARE(s.user(1).value("name"), QVariant("Owner"));
        }
    }

    // A change of status gets an audit entry of its own, named after the direction of the change.
    void deactivationIsLoggedAndBlocksSignIn()
    {
        Staffed s;
        Staff::UserForm f = editOf(s.user(s.clerk));
        f.isActive = false;
        QVERIFY(s.save(f).isDone());
        QCOMPARE(s.user(s.clerk).value("status"), QVariant(qint64(0)));
        QCOMPARE(s.env.query("SELECT * FROM audit_logs WHERE action = 'Deactivate User'").size(), 1);
        // The same form goes in again with only this flag turned back, so the save has to compare
        // it with the stored status, which is now 0.
        f.isActive = true;
        QVERIFY(s.save(f).isDone());
        QCOMPARE(s.env.query("SELECT * FROM audit_logs WHERE action = 'Activate User'").size(), 1);
    }

    void onlyAdministratorsSaveUsers()
    {
        Staffed s;
        // The form would be accepted from an administrator, so the refusal can only come from the
        // clerk acting.
        const Outcome o = s.save(newUser("x@y.in"), AdminAccess::Actor{s.clerk, "Ravi"});
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, AdminAccess::kAdminOnly);
        QCOMPARE(s.env.query("SELECT * FROM users").size(), 2);
    }

    // Being an administrator takes two things: an active status and a role whose permissions are a
    // JSON object with "all" set to the boolean true.
    void administratorCheck_data()
    {
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("admin");
        QTest::newRow("all true") << "{\"all\": true}" << QVariant(1) << true;
        QTest::newRow("all true, status text 1") << "{\"all\":true}" << QVariant("1") << true;
        QTest::newRow("all true but inactive") << "{\"all\": true}" << QVariant(0) << false;
        QTest::newRow("all false") << "{\"all\": false}" << QVariant(1) << false;
        // The text "true" is not the boolean true and grants nothing.
        QTest::newRow("all as text") << "{\"all\": \"true\"}" << QVariant(1) << false;
        QTest::newRow("empty object") << "{}" << QVariant(1) << false;
        // Permissions that can't be parsed count as no rights; the check answers false and does
        // not fail.
        QTest::newRow("not JSON") << "all" << QVariant(1) << false;
        // A null QString marks this case and is stored as a database NULL further down, which
        // keeps it apart from text that merely grants nothing.
        QTest::newRow("null permissions") << QString() << QVariant(1) << false;
    }
    void administratorCheck()
    {
        QFETCH(QString, permissions);
        QFETCH(QVariant, status);
        QFETCH(bool, admin);
        TestEnv env;
        const qint64 role = env.insert("user_roles", {{"name", "R"}, {"permissions", permissions.isNull() ? QVariant() : QVariant(permissions)}});
        const qint64 user = env.insert("users", {{"name", "U"}, {"email", "u@x.in"}, {"role_id", role}, {"status", status}});
        QCOMPARE(env.db([&](DatabaseHandle& db) { return AdminAccess::isAdministrator(db, user); }), admin);
        // The seeded administrator is one; an unknown user is not.
        QVERIFY(env.db([](DatabaseHandle& db) { return AdminAccess::isAdministrator(db, 1); }));
        // An id without a row must give false, so a user deleted in the meantime has no rights
        // left.
        QVERIFY(!env.db([](DatabaseHandle& db) { return AdminAccess::isAdministrator(db, 999); }));
    }

    void adminOnlyMenuItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("adminOnly");
        // The check goes by the label of the menu entry, so a renamed entry has to be renamed here
        // and in the check alike.
        for (const char* item : {"Staff & Roles", "Data Backup", "WhatsApp API", "Firm Profile", "Security Audit Logs"})
            QTest::newRow(item) << item << true;
        for (const char* item : {"Financial Years", "Weighbridge Slips", "Employee Directory", "Daily Attendance"})
            QTest::newRow(item) << item << false;
    }
    void adminOnlyMenuItems()
    {
        QFETCH(QString, item);
        QFETCH(bool, adminOnly);
        QCOMPARE(AdminAccess::isAdminOnlyMenuItem(item), adminOnly);
    }

    // A remembered sign-in holds only while its user still has a row with an active status. A null
    // status counts as inactive, and the text "1" as active.
    void signedInUserChecked_data()
    {
        QTest::addColumn<QString>("who"); // none, gone, inactive, text1, active
        QTest::addColumn<bool>("stays");
        QTest::newRow("nobody remembered") << "none" << false;
        QTest::newRow("row gone") << "gone" << false;
        QTest::newRow("deactivated") << "inactive" << false;
        QTest::newRow("status null") << "null" << false;
        QTest::newRow("status text 1") << "text1" << true;
        QTest::newRow("active") << "active" << true;
    }
    void signedInUserChecked()
    {
        QFETCH(QString, who);
        QFETCH(bool, stays);
        TestEnv env;
        // "none" and "gone" fall through to status 1, so their refusal comes from the missing id
        // or row and not from the status.
        const QVariant status = who == "inactive" ? QVariant(0)
                                : who == "null"   ? QVariant()
                                : who == "text1"  ? QVariant("1")
                                                  : QVariant(1);
        const qint64 id = env.insert("users", {{"name", "U"}, {"email", "u@x.in"}, {"role_id", 1}, {"status", status}});
        if (who == "gone")
            env.exec(QStringLiteral("DELETE FROM users WHERE id = %1").arg(id));
        // For "none" the id is left unset, which counts on no earlier test having left one in the
        // preferences.
        if (who != "none")
            QVERIFY(Preferences::setInt(AdminAccess::kUserIdPreference, id));
        Preferences::setString(PrefKeys::name, "U");
        // Puts the actor together from the remembered id and name, as set just above. It says
        // nothing about the user's row, which is why mayStaySignedIn has to ask the database.
        const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
        QCOMPARE(actor.name, QString("U"));
        QCOMPARE(env.db([&](DatabaseHandle& db) { return AdminAccess::mayStaySignedIn(db, actor.userId); }), stays);
    }
};

QTEST_MAIN(TestStaff)
#include "tst_staff.moc"

/*
 * Tests signing in, from hashing a password to the reply, the stored preferences and the security
 * log. Most cases are tables: a slot ending in _data supplies the rows, and Qt Test runs the slot
 * of the same base name once for each row, with a TestEnv built inside it. Sign-in is entered in
 * two ways: ApiService::loginOn works on a given database handle and has just its reply checked,
 * while ApiService().login returns a future whose side effects are checked after result().
 * Preferences, the hashing cost and the test mode of QStandardPaths outlive a single slot, so a
 * test that changes one of the latter two, or the preference path, puts it back before its later
 * checks.
 */
#include "build_settings.h"
#include "services/admin/admin_access.h"
#include "services/api_service.h"
#include "services/password_hash.h"
#include "services/preferences.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QStandardPaths>
#include <QtTest>

namespace {
// Sign-ins with these two succeed only if the database of TestEnv holds a matching user. kAdmin is
// also compared with the e-mail in the reply, so it has to be the e-mail and not the phone number.
const QString kAdmin = QStringLiteral(KESTRO_ADMIN_IDENTITY);
const QString kPassword = QStringLiteral(KESTRO_ADMIN_PASSWORD);
// Spelled out here instead of taken from PrefKeys. The tests check that these keys are absent, and
// a misspelt key is absent too, so keep the list in step with the names that are really stored.
const QStringList kSignedInKeys{"name", "role", "tenant_id", "token", "user_id"};
} // namespace

class TestLoginService : public QObject {
    Q_OBJECT
private slots:
    void passwordHashIsSaltedArgon2id()
    {
        const QString a = PasswordHash::hash("123456");
        const QString b = PasswordHash::hash("123456");
        QVERIFY(a.startsWith("$argon2id$"));
        QVERIFY(!a.contains("123456"));
        QVERIFY(a != b); // a fresh salt every time
        QVERIFY(PasswordHash::verify(a, "123456"));
        QVERIFY(PasswordHash::verify(b, "123456"));
        // The near misses: one digit changed, one blank added, nothing at all. The blank shows
        // that verify does not trim its input.
        QVERIFY(!PasswordHash::verify(a, "123457"));
        QVERIFY(!PasswordHash::verify(a, "123456 "));
        QVERIFY(!PasswordHash::verify(a, ""));
        // Something that is not a hash never matches, not even itself.
        QVERIFY(!PasswordHash::verify("", ""));
        // A password stored in plain text does not let its owner in.
        QVERIFY(!PasswordHash::verify("123456", "123456"));
        // Begins with the same character as a real hash but has no fields, and is longer than the
        // 128 bytes libsodium sets aside for a hash string. It has to be turned down like other
        // malformed input.
        QVERIFY(!PasswordHash::verify(QString(300, QLatin1Char('$')), "123456"));
    }

    // The program hashes at the shipped cost; a test program, and nothing
    // else, may lower it for its sign-ins. The parameters travel in the hash,
    // so a hash of either cost verifies whatever the current cost.
    void passwordCostIsShippedOutsideTests()
    {
        // The whole test rests on starting at the least cost: cheap is made at that cost and later
        // compared with a hash made at the shipped one.
        const PasswordHash::Cost least = PasswordHash::leastCost();
        QVERIFY(PasswordHash::currentCost() == least); // set before any test ran
        const QString cheap = PasswordHash::hash("123456");

        // With test mode off the process looks like the real program, so the call must return
        // false and change nothing. Test mode goes back on before the result is checked, because a
        // failing QVERIFY leaves the function at once and later tests would then run with the real
        // user's paths.
        QStandardPaths::setTestModeEnabled(false);
        const bool lowered = PasswordHash::useLeastCostForTests(false);
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(!lowered);
        QVERIFY(PasswordHash::currentCost() == least);

        // The argument picks the cost: false selects the shipped one, true the least one. The
        // return value says whether the change was accepted, not which cost is now in force.
        QVERIFY(PasswordHash::useLeastCostForTests(false));
        QVERIFY(PasswordHash::currentCost() == PasswordHash::shippedCost());
        const QString shipped = PasswordHash::hash("123456");
        // Back to the least cost as soon as the one expensive hash exists, so that a failure in
        // the checks below does not slow down the remaining tests.
        QVERIFY(PasswordHash::useLeastCostForTests(true));
        // libsodium's interactive level: 64 MiB, two passes.
        QVERIFY2(shipped.contains("$m=65536,t=2,p=1$"), qPrintable(shipped));
        QVERIFY2(!cheap.contains("$m=65536,"), qPrintable(cheap));
        QVERIFY(PasswordHash::verify(shipped, "123456"));
        QVERIFY(PasswordHash::verify(cheap, "123456"));
        QVERIFY(!PasswordHash::verify(shipped, "123457"));
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: signed in
        QTest::newRow("e-mail") << kAdmin << kPassword << "";
        // The screen trims the identity; the facade takes it as passed.
        QTest::newRow("phone, trimmed by the screen") << QString(" 0000000000 ").trimmed() << kPassword << "";
        // Compare with the row above: the same number with its blanks left on finds no user, so
        // every caller of the facade has to trim for itself.
        QTest::newRow("phone with blanks") << " 0000000000 " << kPassword << "User not found in offline database";
        // The lookup is case-sensitive. The row needs at least one lower-case letter in kAdmin,
        // otherwise toUpper() changes nothing and the sign-in succeeds.
        QTest::newRow("e-mail in other case") << kAdmin.toUpper() << kPassword << "User not found in offline database";
        QTest::newRow("wrong password") << kAdmin << "654321" << "Invalid password";
        QTest::newRow("password with a trailing blank") << "0000000000" << kPassword + " " << "Invalid password";
        // An empty password goes the way of a wrong one: the user is found first, then the
        // password is refused.
        QTest::newRow("empty password") << kAdmin << "" << "Invalid password";
        QTest::newRow("unknown identity") << "nobody@example.com" << kPassword << "User not found in offline database";
        // Bound as a value, never spliced into the SQL text.
        QTest::newRow("quote in identity") << "x' OR '1'='1" << kPassword << "User not found in offline database";
    }
    void signIn()
    {
        QFETCH(QString, identity);
        QFETCH(QString, password);
        QFETCH(QString, message);
        TestEnv env;
        // Calls loginOn directly on the handle, without the future that login() returns.
        const QVariantMap r = env.db([&](DatabaseHandle& db) { return ApiService::loginOn(db, identity, password); });
        if (message.isEmpty()) {
            // The type of status depends on the outcome: the number 200 on success, the boolean
            // false on failure.
            QCOMPARE(r.value("status"), QVariant(200));
            QCOMPARE(r.value("error"), QVariant(false));
            QCOMPARE(r.value("message"), QVariant("Logged in successfully"));
            const QVariantMap data = r.value("data").toMap();
            QCOMPARE(data.value("token"), QVariant("standalone_mode_sign_in_tag"));
            const QVariantMap user = data.value("user").toMap();
            QCOMPARE(user.value("email"), QVariant(kAdmin));
            QCOMPARE(user.value("name"), QVariant("Admin"));
            QVERIFY(!user.contains("password_hash"));
        } else {
            // A refusal carries exactly these two keys, with no error or data entry. QVariantMap
            // keeps its keys sorted, so the expected list must be alphabetical.
            QCOMPARE(QStringList(r.keys()), (QStringList{"message", "status"}));
            QCOMPARE(r.value("status"), QVariant(false));
            QCOMPARE(r.value("message"), QVariant(message));
        }
    }

    void disabledUserIsRefused_data()
    {
        // A QVariant column and not an int, so that the last row can pass an empty value.
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("active") << QVariant(1) << true;
        QTest::newRow("disabled") << QVariant(0) << false;
        // Only 1 counts as active. This row would fail if the check were merely for a value other
        // than zero.
        QTest::newRow("status 2") << QVariant(2) << false;
        QTest::newRow("no status") << QVariant() << false;
    }
    void disabledUserIsRefused()
    {
        QFETCH(QVariant, status);
        QFETCH(bool, allowed);
        TestEnv env;
        env.insert("users", {{"tenant_id", 1}, {"role_id", 2}, {"name", "Clerk"}, {"email", "clerk@shop.in"},
                             {"phone", "9999900000"}, {"password_hash", PasswordHash::hash("111111")},
                             {"status", status}});
        // The password is right in every row, so the status alone decides the outcome.
        const QVariantMap r = ApiService().login("clerk@shop.in", "111111").result();
        if (allowed) {
            QCOMPARE(r.value("status"), QVariant(200));
            // The allowed row ends here; the checks below hold for refusals only.
            return;
        }
        QCOMPARE(r.value("status"), QVariant(false));
        QVERIFY(r.value("message").toString().contains("disabled"));
        // Refused: nothing of a sign-in is written.
        for (const QString& key : kSignedInKeys)
            QVERIFY2(!Preferences::contains(key), qPrintable(key));
        // The password is still checked first: a wrong one says only that.
        QCOMPARE(ApiService().login("clerk@shop.in", "222222").result().value("message"), QVariant("Invalid password"));
    }

    // Every attempt leaves one security-log line with the identity, never the password.
    void signInIsLogged_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("user");
        // An empty user means that the user_name column is not compared for this row.
        QTest::newRow("signed in") << kAdmin << kPassword << "Sign In" << "";
        QTest::newRow("wrong password") << kAdmin << "s3cr3t-guess" << "Sign In Failed" << kAdmin;
        QTest::newRow("unknown identity") << "nobody@example.com" << "s3cr3t-guess" << "Sign In Failed"
                                          << "nobody@example.com";
    }
    void signInIsLogged()
    {
        QFETCH(QString, identity);
        QFETCH(QString, password);
        QFETCH(QString, action);
        QFETCH(QString, user);
        TestEnv env;
        // Counted beforehand, so the test does not depend on the log starting empty.
        const qint64 before = env.query("SELECT COUNT(*) AS n FROM audit_logs").first().value("n").toLongLong();
        ApiService().login(identity, password).result();
        // Newest first, which makes first() the line just written. With n lines before, exactly n
        // + 1 are expected: a second line for the same attempt fails as well.
        const Rows lines = env.query("SELECT * FROM audit_logs ORDER BY id DESC");
        QCOMPARE(qint64(lines.size()), before + 1);
        const Row line = lines.first();
        QCOMPARE(line.value("action").toString(), action);
        QCOMPARE(line.value("module").toString(), QStringLiteral("Authentication"));
        QCOMPARE(line.value("ip_address").toString(), QStringLiteral("localhost"));
        QVERIFY(line.value("description").toString().contains(identity));
        if (!user.isEmpty())
            QCOMPARE(line.value("user_name").toString(), user);
        // Looks through every column, not just the description. The passwords in the table must
        // therefore not occur by chance in an id, a date or another logged value.
        for (const QVariant& v : line)
            QVERIFY2(!v.toString().contains(password), "the password reached the log");
    }

    // Sign-in tells the menu whether the user may see the administration
    // items, and the drawer the role's name ("Administrator" for an
    // administrator, whatever the role row calls itself).
    void signInRemembersTheRole_data()
    {
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QString>("roleName");
        QTest::addColumn<QString>("shownRole");
        QTest::newRow("all rights") << R"({"all": true})" << true << "Desk" << "Administrator";
        QTest::newRow("named rights") << R"({"sales": true})" << false << "Desk" << "Desk";
        // The blanks around the role name are trimmed before it is stored.
        QTest::newRow("cashier") << R"({"pos": true})" << false << " Cashier " << "Cashier";
        // A role without a name is shown as "Staff".
        QTest::newRow("blank role name") << R"({"pos": true})" << false << "" << "Staff";
        // The value of "all" counts, not its presence: set to false, it makes no administrator and
        // the role keeps its own name.
        QTest::newRow("all false") << R"({"all": false})" << false << "Desk" << "Desk";
    }
    void signInRemembersTheRole()
    {
        QFETCH(QString, permissions);
        QFETCH(bool, administrator);
        QFETCH(QString, roleName);
        QFETCH(QString, shownRole);
        TestEnv env;
        const qint64 role = env.insert("user_roles", {{"tenant_id", 1}, {"name", roleName}, {"permissions", permissions}});
        env.insert("users", {{"tenant_id", 1}, {"role_id", role}, {"name", "Ravi"}, {"email", "ravi@shop.in"},
                             {"phone", "9000000001"}, {"password_hash", PasswordHash::hash("515151")}, {"status", 1}});
        // Stores the opposite of the expected answer first, so a sign-in that forgets to write the
        // flag cannot pass on a leftover value.
        AdminAccess::rememberAdministrator(!administrator);
        QCOMPARE(ApiService().login("ravi@shop.in", "515151").result().value("status"), QVariant(200));
        QCOMPARE(AdminAccess::signedInIsAdministrator(), administrator);
        // getString gives an optional, so a missing key and an empty string are told apart.
        QCOMPARE(Preferences::getString(PrefKeys::role), std::optional<QString>(shownRole));
    }

    void signInWritesPreferences()
    {
        TestEnv env;
        // A setting that has nothing to do with signing in; it is read back below to show that
        // sign-in does not clear the whole store.
        Preferences::setString(PrefKeys::isDarkMode, "true");
        // A staff user of another tenant whose role row is gone: "Staff".
        const qint64 meena = env.insert("users", {{"tenant_id", 3}, {"role_id", 5}, {"name", "Meena"}, {"email", "meena@shop.in"},
                             {"phone", "9876543210"}, {"password_hash", PasswordHash::hash("424242")}, {"status", 1}});
        const QVariantMap r = ApiService().login("9876543210", "424242").result();
        QCOMPARE(Preferences::getInt(PrefKeys::userId), std::optional<qint64>(meena));
        QCOMPARE(r.value("status"), QVariant(200));
        QCOMPARE(Preferences::getString(PrefKeys::token), std::optional<QString>("standalone_mode_sign_in_tag"));
        QCOMPARE(Preferences::getString(PrefKeys::name), std::optional<QString>("Meena"));
        QCOMPARE(Preferences::getString(PrefKeys::role), std::optional<QString>("Staff"));
        // The tenant is stored as the text "3", while currentTenantId() and the user map in the
        // reply give it as the number 3.
        QCOMPARE(Preferences::getString(PrefKeys::tenantId), std::optional<QString>("3"));
        QCOMPARE(Preferences::currentTenantId(), qint64(3));
        QCOMPARE(Preferences::getString(PrefKeys::isDarkMode), std::optional<QString>("true")); // untouched
        const QVariantMap user = r.value("data").toMap().value("user").toMap();
        QCOMPARE(user.value("tenant_id"), QVariant(qint64(3)));
        QVERIFY(!user.contains("password_hash"));
    }

    void failedSignInWritesNothing_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("password");
        QTest::newRow("unknown") << "who@nowhere.in" << kPassword;
        QTest::newRow("wrong password") << kAdmin << "000000";
    }
    // Relies on each TestEnv starting without the preferences of earlier sign-ins; otherwise the
    // absence checks would fail for the wrong reason.
    void failedSignInWritesNothing()
    {
        QFETCH(QString, identity);
        QFETCH(QString, password);
        TestEnv env;
        const QVariantMap r = ApiService().login(identity, password).result();
        QCOMPARE(r.value("status"), QVariant(false));
        for (const QString& key : kSignedInKeys)
            QVERIFY2(!Preferences::contains(key), qPrintable(key));
    }

    void databaseFailureIsAnsweredInTheEnvelope()
    {
        TestEnv env;
        // Without the table the user lookup itself fails, with the database already open.
        env.exec("DROP TABLE users");
        LogCapture log;
        const QVariantMap r = ApiService().login(kAdmin, kPassword).result();
        QCOMPARE(QStringList(r.keys()), (QStringList{"message", "status"}));
        QCOMPARE(r.value("status"), QVariant(false));
        QCOMPARE(r.value("message"), QVariant("Database error occurred"));
        // The reply carries a fixed text, while the failure is reported under this prefix in the
        // log.
        QVERIFY(log.has("Offline Login Error: "));
    }

    void openingFailureIsAnsweredInTheEnvelope()
    {
        TestEnv env(false);
        // Set before the first login, so that opening the database is what fails here, not a query
        // as in the test above.
        LocalDatabaseService::instance().setAssetPath(env.dir() + "/missing.db");
        const auto future = ApiService().login(kAdmin, kPassword);
        // Checks that the future finishes at all; calling result() straight away would block if it
        // never did.
        QVERIFY(waitFor(future));
        const QVariantMap r = future.result(); // no exception: sign-in answers in the envelope
        QCOMPARE(r.value("status"), QVariant(false));
        QCOMPARE(r.value("message"), QVariant("Database error occurred"));
    }

    void unwritablePreferencesFailTheSignIn()
    {
        TestEnv env;
        QFile blocker(env.dir() + "/not-a-folder");
        // Creates an empty ordinary file, below which no folder or file can be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The preference file would live under a plain file: it cannot be written.
        Preferences::setFilePath(blocker.fileName() + "/preferences.ini");
        const QVariantMap r = ApiService().login(kAdmin, kPassword).result();
        // Restored before the checks, since a failing QCOMPARE returns at once and would leave the
        // unusable path to later tests. The identity and password are right, so the refusal below
        // comes from the failed write alone.
        Preferences::setFilePath(env.prefsPath());
        QCOMPARE(r.value("status"), QVariant(false));
        QCOMPARE(r.value("message"), QVariant("Database error occurred"));
    }
};

// Supplies main(). The moc include after it is needed because a class with Q_OBJECT is defined in
// a source file and not in a header.
QTEST_MAIN(TestLoginService)
#include "tst_login_service.moc"

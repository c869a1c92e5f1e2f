/*
 * Checks the request facade that turns endpoint-style calls into reads and writes on the local
 * database. An endpoint is first mapped to a table name; then getApi, postApi or deleteApi works
 * on that table and answers an envelope with a status, an error flag and, where there is one, a
 * message or data. Most write tests call postApiOn inside the environment's database and hand over
 * the tenant themselves; the others wait on the asynchronous calls. Results are checked twice, in
 * the envelope and in the row read back, because an answered value can differ in type from the
 * stored one.
 */
#include "services/api_constants.h"
#include "services/api_service.h"
#include "services/preferences.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QtTest>

#include <limits>
#include <optional>
#include <stdexcept>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Marks the data row in which the tenant preference is left unset, so that "unset" can travel in
// the same text column as real values.
const QString kNoPreference = QStringLiteral("<absent>");

// Posts through the synchronous entry on the test's own database. The tenant is an argument here;
// with none given, no preference is read on the way by this helper.
QVariantMap post(TestEnv& env, const QString& endpoint, const QVariantMap& row,
                 const std::optional<QString>& tenant = std::nullopt)
{
    return env.db([&](DatabaseHandle& db) { return ApiService::postApiOn(db, endpoint, row, tenant); });
}

// Gives an empty Row when the id is not there, so a test can check a deletion with isEmpty().
Row rowById(TestEnv& env, const QString& table, const QVariant& id)
{
    // A table name cannot be a bound parameter in SQL, so it is put into the text; the id is
    // bound.
    const Rows rows = env.query(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
    return rows.isEmpty() ? Row() : rows.first();
}

qint64 count(TestEnv& env, const QString& table)
{
    return env.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)).first().value("n").toLongLong();
}

// A value sent to one column through the facade, and what must come of it:
// the refusal's text, or (empty) stored as `stored`.
struct Sent {
    // A plain literal, as QTest::newRow takes its name as const char*.
    const char* name;
    QString endpoint;
    // Must be a row that can be saved by itself: the tests also post it without the value under
    // test, to get a row to update.
    QVariantMap base; // the rest of the row
    QString column;
    QVariant value;
    // An empty text means that the value is accepted, and only then is `stored` compared.
    QString refusal;
    // Its type counts as well as its value: "7" sent to a whole-number column must come back as a
    // 64-bit integer, and "1000" sent to an amount as a double.
    QVariant stored;
};

const QString kAmount = QStringLiteral("Enter a valid amount");
const QString kDate = QStringLiteral("Enter a valid date");

// Builds the same list in the same order on each call. The tests rely on that, as they pass only
// an index from the data slot to the test slot.
QList<Sent> sentValues()
{
    const QVariantMap account{{"name", "Ravi"}, {"type", "Customer"}};
    const QVariantMap voucher{{"type", "Journal"}, {"narration", "x"}};
    const QVariantMap cheque{{"cheque_no", "001234"}, {"amount", 10.0}};
    return {
        {"amount with a thousands comma", "accounts", account, "opening_balance", "1,000", kAmount, {}},
        {"amount in Devanagari digits", "accounts", account, "opening_balance", "१२३", kAmount, {}},
        {"amount with letters after", "accounts", account, "opening_balance", "12abc", kAmount, {}},
        {"amount in hexadecimal", "accounts", account, "opening_balance", "0x10", kAmount, {}},
        {"amount empty", "accounts", account, "opening_balance", "", kAmount, {}},
        {"amount of blanks", "accounts", account, "opening_balance", "  ", kAmount, {}},
        {"amount a date", "accounts", account, "opening_balance", QDate(2026, 2, 3), kAmount, {}},
        {"whole-number column with letters", "accounts", account, "state_id", "12abc", kAmount, {}},
        {"whole-number column a comma", "accounts", account, "account_group_id", "1,2", kAmount, {}},
        {"cheque amount text", "cheques", cheque, "amount", "Rs. 10", kAmount, {}},
        {"amount as text", "accounts", account, "opening_balance", "1000", {}, 1000.0},
        {"amount with blanks and decimals", "accounts", account, "opening_balance", " 12.50 ", {}, 12.5},
        {"amount with an exponent", "accounts", account, "opening_balance", "-3e2", {}, -300.0},
        {"whole number as text", "accounts", account, "state_id", "7", {}, qint64(7)},
        {"flag as true", "cheques", cheque, "is_security_only", true, {}, qint64(1)},
        {"amount null", "accounts", account, "opening_balance", QVariant(), {}, QVariant()},
        {"30 February", "vouchers", voucher, "date", "2026-02-30", kDate, {}},
        {"all zeros", "vouchers", voucher, "date", "0000-00-00", kDate, {}},
        {"month 13", "vouchers", voucher, "date", "2026-13-01", kDate, {}},
        {"no leading zeros", "vouchers", voucher, "date", "2026-2-3", kDate, {}},
        {"day first", "vouchers", voucher, "date", "03/02/2026", kDate, {}},
        {"with a time", "vouchers", voucher, "date", "2026-02-03T10:00:00", kDate, {}},
        {"trailing blank", "vouchers", voucher, "date", "2026-02-03 ", kDate, {}},
        {"empty date", "vouchers", voucher, "date", "", kDate, {}},
        {"date as a number", "vouchers", voucher, "date", 20260203, kDate, {}},
        {"due date of words", "cheques", cheque, "due_date", "next week", kDate, {}},
        {"cleared on 29 February of 2026", "cheques", cheque, "cleared_on", "2026-02-29", kDate, {}},
        {"start date 31 April", "financial_years", {{"name", "FY"}}, "start_date", "2026-04-31", kDate, {}},
        {"required date empty", "attendance", {{"employee_id", 1}, {"date", "2026-01-01"}}, "date", "", kDate, {}},
        {"required date null", "attendance", {{"employee_id", 2}, {"date", "2026-01-01"}}, "date", QVariant(), kDate, {}},
        {"real date", "vouchers", voucher, "date", "2026-02-28", {}, "2026-02-28"},
        {"leap day", "cheques", cheque, "cleared_on", "2028-02-29", {}, "2028-02-29"},
        {"date as QDate", "vouchers", voucher, "date", QDate(2026, 3, 5), {}, "2026-03-05"},
        {"optional date null", "cheques", cheque, "due_date", QVariant(), {}, QVariant()},
        {"time stamp is no date column", "audit_logs", {{"action", "Note"}}, "created_at", "2026-02-03T10:00:00.123", {},
         "2026-02-03T10:00:00.123"},
    };
}

// Every stored value of a numeric column that is no number, and of a date
// column that is no real yyyy-MM-dd date, across every table: "table.column = value".
QStringList badStoredValues(TestEnv& env)
{
    // Walks every table, then every numeric or date column, then every row, and collects the
    // offenders. The result is a list and not a yes or no, so that a failure names the column and
    // the value.
    QStringList bad;
    // Leaves out SQLite's own tables, such as sqlite_sequence.
    for (const Row& t : env.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
        const QString table = t.value("name").toString();
        for (const Row& c : env.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
            const QString column = c.value("name").toString();
            const QString type = c.value("type").toString().toUpper();
            // Date columns are known by name alone, and this is settled before the number test, so
            // a date column is never judged as a number. A column named created_at fits none of
            // the three forms and is not checked as a date.
            const bool date = column == "date" || column.endsWith("_date") || column == "cleared_on";
            // Looks for parts of the declared type, so VARCHAR is passed over while DECIMAL(10,2)
            // counts through "DEC" and BIGINT through "INT".
            const bool number = !date && (type.contains("INT") || type.contains("REAL") || type.contains("FLOA")
                                          || type.contains("DOUB") || type.contains("NUM") || type.contains("DEC"));
            if (!date && !number)
                continue;
            // SQLite lets a numeric column hold text that it cannot convert, so the declared type
            // proves nothing about a value. typeof() tells what is really stored in each row.
            const QString sql = QStringLiteral("SELECT \"%1\" AS v, typeof(\"%1\") AS t FROM \"%2\"").arg(column, table);
            for (const Row& r : env.query(sql)) {
                const QString kind = r.value("t").toString();
                const QString text = r.value("v").toString();
                // Null passes in both kinds of column. A number must be stored as integer or real,
                // and a date as text of exactly ten characters that names a real day: "2026-02-28"
                // passes, "2026-02-30" does not.
                const bool ok = kind == "null"
                                || (number ? (kind == "integer" || kind == "real")
                                           : (kind == "text" && text.size() == 10
                                              && QDate::fromString(text, "yyyy-MM-dd").isValid()));
                if (!ok)
                    bad << QStringLiteral("%1.%2 = '%3'").arg(table, column, text);
            }
        }
    }
    return bad;
}

} // namespace

class TestApiService : public QObject {
    Q_OBJECT
private slots:
    // ---- endpoint-to-table rule ------------------------------------------

    void endpointToTable_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("table");
        // Uses the endpoint as the row's name too, so a failure shows which one was mapped
        // wrongly.
        auto row = [](const QString& endpoint, const char* table) {
            QTest::newRow(qPrintable(endpoint)) << endpoint << QString::fromLatin1(table);
        };
        // The endpoints in use.
        row("account-groups", "account_groups");
        row("account-groups/7", "account_groups");
        row("account_groups", "account_groups");
        row("accounts", "accounts");
        row("accounts/12", "accounts");
        row("product_categories", "product_categories");
        row("product_categories/3", "product_categories");
        row("product_brands", "product_brands");
        row("product_brands/3", "product_brands");
        row("products", "products");
        row("bom_items", "bom_items");
        // The name contains "items", which is a key for products. The table must still be the one
        // named in full, or line rows would be written among the products.
        row("challan_items", "challan_items");
        row("godowns", "godowns");
        row("godowns/4", "godowns");
        row("departments", "departments");
        row("designations", "designations");
        row("employees", "employees");
        row("attendance", "attendance");
        row("settings/communications", "communications");
        // The last part of the path names the table, not the first: "update" is taken here
        // although "communications" comes before it.
        row("settings/communications/update", "update");
        row("settings/topup/initiate", "initiate");
        row("settings/topup/verify", "verify");
        // These names have no rule of their own and map to themselves. Each is tried bare and with
        // an id behind it, which must be dropped from the name.
        for (const char* t : {"audit_logs", "bag_types", "bardana_tracking", "boms", "brokerage", "challans",
                              "charges", "cheques", "cities", "company_profile", "farmer_advances",
                              "financial_years", "inventory", "ledgers", "product_batches", "purchases", "sales",
                              "states", "users"}) {
            row(QString::fromLatin1(t), t);
            row(QString::fromLatin1(t) + QStringLiteral("/15"), t);
        }
        // Each ordered rule by its own key.
        row("accountgroups", "account_groups");
        row("parties", "accounts");
        row("parties/9", "accounts");
        row("categories", "product_categories");
        row("brands", "product_brands");
        row("items", "products");
        row("items/5", "products");
        row("warehouses", "godowns");
        row("vouchers", "vouchers");
        row("vouchers/3", "vouchers");
        // Order of the rules: the first key that occurs wins.
        row("parties/brands", "accounts");
        // Both parts fit a rule. The account-groups rule comes first, so the later "accounts" does
        // not count.
        row("account-groups/accounts", "account_groups");
        // Path handling.
        row("ACCOUNTS", "accounts");
        row("Sales/5", "sales");
        row("products?active=1", "products");
        // The query string is cut off before the rules are tried. Otherwise the word "accounts" in
        // it would turn a voucher request into an accounts one.
        row("vouchers?type=accounts", "vouchers");
        row("financial_years/", "financial_years");
        // A signed number counts as an id too, so the name is taken from the part before it.
        row("ledgers/-5", "ledgers");
        row("ledgers/+5", "ledgers");
        // Without a rule, hyphens become underscores.
        row("job-works", "job_works");
        // The number at the end is skipped, and the last part that is no number, "day-book", names
        // the table.
        row("reports/day-book/2024", "day_book");
        row("challan_items/9", "challan_items");
        row("bom_items/9", "bom_items");
        // Nothing but numbers leaves no part to name a table, so the answer is empty, as it is for
        // an empty endpoint.
        row("12/34", "");
        row("", "");
    }
    void endpointToTable()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, table);
        QCOMPARE(ApiService::mapEndpointToTable(endpoint), table);
    }

    // Ties the helper that builds the delete path to the mapping that reads it, so that a change
    // to one cannot quietly point deletions at another table.
    void deleteAccountGroupEndpoint()
    {
        QCOMPARE(ApiConstants::deleteAccountGroup(7), QStringLiteral("account-groups/7"));
        QCOMPARE(ApiService::mapEndpointToTable(ApiConstants::deleteAccountGroup(123)), QStringLiteral("account_groups"));
    }

    // ---- parseSafeList ---------------------------------------------------

    void parseSafeList_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QStringList>("names"); // `name` of each row read
        const QVariantList two{QVariantMap{{"name", "a"}}, QVariantMap{{"name", "b"}}};
        const QVariantList one{QVariantMap{{"name", "z"}}};
        QTest::newRow("list unchanged") << QVariant(two) << QStringList{"a", "b"};
        QTest::newRow("empty list") << QVariant(QVariantList()) << QStringList{};
        // The order of lookup is the key passed in, then "data", then "items". The two lists hold
        // different names, so taking the wrong one shows up.
        QTest::newRow("map: own key") << QVariant(QVariantMap{{"accounts", two}, {"data", one}}) << QStringList{"a", "b"};
        QTest::newRow("map: data") << QVariant(QVariantMap{{"data", two}, {"items", one}}) << QStringList{"a", "b"};
        QTest::newRow("map: items") << QVariant(QVariantMap{{"items", one}}) << QStringList{"z"};
        // A null under the first key counts as absent, so the lookup goes on to "data".
        QTest::newRow("map: null own key falls to data")
            << QVariant(QVariantMap{{"accounts", QVariant()}, {"data", one}}) << QStringList{"z"};
        // Data without a list to offer reads as no rows. An exception is kept for a known key that
        // holds something other than a list.
        QTest::newRow("map without a list key") << QVariant(QVariantMap{{"other", two}}) << QStringList{};
        QTest::newRow("null") << QVariant() << QStringList{};
        QTest::newRow("text") << QVariant(QStringLiteral("accounts")) << QStringList{};
        QTest::newRow("number") << QVariant(200) << QStringList{};
    }
    void parseSafeList()
    {
        QFETCH(QVariant, data);
        QFETCH(QStringList, names);
        // The second argument is the caller's own key, the one tried first when the data is a map.
        const Rows rows = ApiService::parseSafeList(data, QStringLiteral("accounts"));
        QStringList got;
        for (const Row& r : rows)
            got << r.value("name").toString();
        QCOMPARE(got, names);
    }

    void parseSafeListRefusesNonListEntry_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::newRow("own key is a map") << QVariant(QVariantMap{{"accounts", QVariantMap{{"id", 1}}}});
        QTest::newRow("data is text") << QVariant(QVariantMap{{"data", QStringLiteral("x")}});
        QTest::newRow("items is a number") << QVariant(QVariantMap{{"items", 3}});
        // The first entry found decides, even when a later one is a list.
        QTest::newRow("own key text before data list")
            << QVariant(QVariantMap{{"accounts", QStringLiteral("x")}, {"data", QVariantList()}});
    }
    void parseSafeListRefusesNonListEntry()
    {
        QFETCH(QVariant, data);
        // The throw keeps a malformed answer from passing as an empty list, which a caller could
        // not tell from "no rows".
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ApiService::parseSafeList(data, QStringLiteral("accounts")));
    }

    void isOkReadsStatus_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("accept201");
        QTest::addColumn<bool>("ok");
        QTest::newRow("200") << QVariant(200) << false << true;
        QTest::newRow("500") << QVariant(500) << false << false;
        // A sign-in failure puts the boolean false where the other envelopes have a number; it
        // must read as not ok.
        QTest::newRow("false (sign-in failure)") << QVariant(false) << false << false;
        QTest::newRow("201 not accepted") << QVariant(201) << false << false;
        QTest::newRow("201 accepted") << QVariant(201) << true << true;
        // Accepts 201 and still fails: a missing status is never taken as success.
        QTest::newRow("absent") << QVariant() << true << false;
    }
    void isOkReadsStatus()
    {
        QFETCH(QVariant, status);
        QFETCH(bool, accept201);
        QFETCH(bool, ok);
        QVariantMap envelope;
        // Leaves the key out altogether for the "absent" case, where inserting the invalid value
        // would test a null status instead.
        if (status.isValid())
            envelope.insert("status", status);
        QCOMPARE(isOk(envelope, accept201), ok);
    }

    // ---- getApi ----------------------------------------------------------

    void getAnswersWholeTableNewestFirst()
    {
        TestEnv env;
        const qint64 a = env.insert("products", {{"name", "Rice"}, {"is_active", 1}});
        const qint64 b = env.insert("products", {{"name", "Wheat"}, {"is_active", 0}});
        // result() waits for the asynchronous call to finish, so the checks below need no event
        // loop of their own.
        QVariantMap r = ApiService().getApi("products?active=1").result();
        QCOMPARE(r.value("status"), QVariant(200));
        QCOMPARE(r.value("error"), QVariant(false));
        QCOMPARE(r.value("message"), QVariant("Fetched offline"));
        const QVariantList data = r.value("data").toList();
        QCOMPARE(data.size(), 2); // the query string filters nothing
        // Wheat was inserted after Rice and comes first, so the rows run from the highest id down.
        QCOMPARE(data.at(0).toMap().value("id").toLongLong(), b);
        QCOMPARE(data.at(1).toMap().value("id").toLongLong(), a);
        QCOMPARE(data.at(0).toMap().value("name"), QVariant("Wheat"));
        // Every column comes back, nulls included.
        QVERIFY(data.at(0).toMap().contains("brand_id"));
        // value() gives a null for a missing key too, which is why contains() is checked first.
        QVERIFY(data.at(0).toMap().value("brand_id").isNull());
    }

    void getOfMissingTableIsEmptyWithoutMessage()
    {
        TestEnv env;
        const QVariantMap r = ApiService().getApi("settings/topup/verify").result();
        // QVariantMap keeps its keys sorted, so the expected list is alphabetical. Comparing all
        // the keys proves that there is no message, which is what sets a missing table apart from
        // an ordinary read.
        QCOMPARE(QStringList(r.keys()), (QStringList{"data", "error", "status"}));
        QCOMPARE(r.value("status"), QVariant(200));
        QCOMPARE(r.value("error"), QVariant(false));
        // An empty list, not a null: toList() alone would give the same for both.
        QCOMPARE(r.value("data").typeId(), QMetaType::QVariantList);
        QVERIFY(r.value("data").toList().isEmpty());
    }

    void getOfFailedReadIsEmptyWithDebugLine()
    {
        TestEnv env;
        // A table without an id column makes the read's ORDER BY fail.
        env.exec("CREATE TABLE scratch_noid (name TEXT)");
        // The table holds a row, so the empty answer below can only come from the failed read and
        // not from an empty table.
        env.exec("INSERT INTO scratch_noid VALUES ('x')");
        // Starts before the call, as it has to be there when the line is logged.
        LogCapture log;
        const QVariantMap r = ApiService().getApi("scratch_noid").result();
        QCOMPARE(r.value("status"), QVariant(200));
        QCOMPARE(r.value("error"), QVariant(false));
        QVERIFY(!r.contains("message"));
        QVERIFY(r.value("data").toList().isEmpty());
        // The failure shows only in the log. The envelope has status 200 and no error, so a caller
        // sees the same as for a missing table.
        QVERIFY(log.has("Offline Get Error for scratch_noid: "));
    }

    // ---- postApi ---------------------------------------------------------

    void postKeepsOnlyColumnsAndDropsListsAndMaps()
    {
        TestEnv env;
        const QVariantMap r = post(env, "accounts",
                                   {{"name", "Ravi Traders"},
                                    {"type", "Customer"},
                                    {"phone", "98765"},
                                    {"not_a_column", "x"},
                                    {"Name", "wrong case"},
                                    {"address", QVariantList{"a", "b"}},
                                    {"gst_no", QVariantMap{{"k", "v"}}}});
        QCOMPARE(r.value("status"), QVariant(200));
        QCOMPARE(r.value("error"), QVariant(false));
        QCOMPARE(r.value("message"), QVariant("Saved successfully"));
        const QVariantMap data = r.value("data").toMap();
        // Four ways for a key to be dropped: an unknown name, a known name in the wrong case, a
        // list and a map. The last two sit under real columns, so it is their value that rules
        // them out.
        for (const char* dropped : {"not_a_column", "Name", "address", "gst_no"})
            QVERIFY2(!data.contains(dropped), dropped);
        QCOMPARE(data.value("id").typeId(), QMetaType::LongLong);
        const Row stored = rowById(env, "accounts", data.value("id"));
        QCOMPARE(stored.value("name"), QVariant("Ravi Traders"));
        QCOMPARE(stored.value("phone"), QVariant("98765"));
        // A dropped value leaves its column null; it is not turned into text first.
        QVERIFY(stored.value("address").isNull());
        QVERIFY(stored.value("gst_no").isNull());
    }

    void postFillsTenant_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QVariantMap>("sent");
        QTest::addColumn<QVariant>("answered");
        QTest::addColumn<QVariant>("stored");
        // The envelope answers with the preference as it was read, the text "7", while the integer
        // column stores the number 7.
        QTest::newRow("preference text") << "7" << QVariantMap{{"name", "A"}} << QVariant("7") << QVariant(qint64(7));
        // With no preference set, the tenant is 1.
        QTest::newRow("preference absent") << kNoPreference << QVariantMap{{"name", "A"}} << QVariant(1)
                                           << QVariant(qint64(1));
        QTest::newRow("sent value kept") << "7" << QVariantMap{{"name", "A"}, {"tenant_id", 3}} << QVariant(3)
                                         << QVariant(qint64(3));
        // The key being present decides, not its value: a null that was sent is kept and not
        // replaced with the preference.
        QTest::newRow("sent null kept") << "7" << QVariantMap{{"name", "A"}, {"tenant_id", QVariant()}} << QVariant()
                                        << QVariant();
    }
    void postFillsTenant()
    {
        QFETCH(QString, preference);
        QFETCH(QVariantMap, sent);
        QFETCH(QVariant, answered);
        QFETCH(QVariant, stored);
        TestEnv env;
        // Must be set before the call below, which reads it.
        if (preference != kNoPreference)
            Preferences::setString(PrefKeys::tenantId, preference);
        // Through the asynchronous call, which reads the preference itself.
        const QVariantMap r = ApiService().postApi("product_brands", sent).result();
        QCOMPARE(r.value("status"), QVariant(200));
        const QVariantMap data = r.value("data").toMap();
        // One case expects a null tenant, which value() would give for a missing key as well.
        QVERIFY(data.contains("tenant_id"));
        QCOMPARE(data.value("tenant_id"), answered);
        QCOMPARE(rowById(env, "product_brands", data.value("id")).value("tenant_id"), stored);
    }

    void postLeavesTablesWithoutTenantAlone()
    {
        TestEnv env;
        // A tenant is passed in, but the table has no such column. Adding it would make the insert
        // fail on an unknown column.
        const QVariantMap r = post(env, "states", {{"name", "Nowhere"}}, QStringLiteral("7"));
        QCOMPARE(r.value("status"), QVariant(200));
        QVERIFY(!r.value("data").toMap().contains("tenant_id"));
    }

    void postFillsBlankRequiredColumns_data()
    {
        QTest::addColumn<QVariantMap>("sent");
        QTest::addColumn<QVariantMap>("expected"); // stored values of the required columns
        // What the required columns get when left blank: a zero for the number types, "General"
        // for text and for the column without a type. The stored values are compared as variants,
        // which match numbers by value, so an integer 0 in `rate` equals the 0.0 here.
        const QVariantMap filled{{"qty", qint64(0)},   {"amount", 0.0}, {"rate", 0.0},
                                 {"label", "General"}, {"kind", "General"}, {"type", "General"}};
        QTest::newRow("keys absent") << QVariantMap{{"note", "x"}} << filled;
        QTest::newRow("null values")
            << QVariantMap{{"qty", QVariant()}, {"amount", QVariant()}, {"rate", QVariant()},
                           {"label", QVariant()}, {"kind", QVariant()}, {"type", QVariant()}}
            << filled;
        // Text made up only of blanks, a tab included, counts as left out, in number columns too.
        QTest::newRow("blank texts")
            << QVariantMap{{"qty", ""}, {"amount", " "}, {"rate", "\t"}, {"label", "  "}, {"kind", ""}, {"type", " "}}
            << filled;
        // "3" goes in as text and is stored as the number 3 in the NUMERIC column.
        QTest::newRow("values kept")
            << QVariantMap{{"qty", 4}, {"amount", 2.5}, {"rate", "3"}, {"label", "L"}, {"kind", "K"}, {"type", "T"}}
            << QVariantMap{{"qty", qint64(4)}, {"amount", 2.5}, {"rate", 3.0}, {"label", "L"}, {"kind", "K"}, {"type", "T"}};
        // Zero is a value, not a blank.
        QTest::newRow("zero kept") << QVariantMap{{"qty", 0}, {"label", "0"}}
                                   << QVariantMap{{"qty", qint64(0)}, {"amount", 0.0}, {"rate", 0.0},
                                                  {"label", "0"}, {"kind", "General"}, {"type", "General"}};
    }
    void postFillsBlankRequiredColumns()
    {
        QFETCH(QVariantMap, sent);
        QFETCH(QVariantMap, expected);
        TestEnv env;
        // Required without default: INT, REAL, NUMERIC, TEXT and an untyped
        // column; `note` is optional and `opt_n` required but has a default.
        env.exec("CREATE TABLE scratch_fill (id INTEGER PRIMARY KEY AUTOINCREMENT, qty INTEGER NOT NULL,"
                 " amount REAL NOT NULL, rate NUMERIC NOT NULL, label TEXT NOT NULL, kind NOT NULL,"
                 " type VARCHAR(20) NOT NULL, note TEXT, opt_n INTEGER NOT NULL DEFAULT 5)");
        const QVariantMap r = post(env, "scratch_fill", sent);
        QCOMPARE(r.value("status"), QVariant(200));
        const QVariantMap data = r.value("data").toMap();
        // Only the rows that leave `amount` out show the type of the fill itself; the others may
        // answer with what was sent.
        if (!sent.contains("amount")) {
            // The fills by declared type: whole numbers for INT and NUMERIC, a real for REAL.
            QVERIFY(data.value("qty").typeId() == QMetaType::Int || data.value("qty").typeId() == QMetaType::LongLong);
            QCOMPARE(data.value("amount").typeId(), QMetaType::Double);
            QVERIFY(data.value("rate").typeId() == QMetaType::Int || data.value("rate").typeId() == QMetaType::LongLong);
        }
        const Row stored = rowById(env, "scratch_fill", r.value("data").toMap().value("id"));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(stored.value(it.key()), it.value());
        QCOMPARE(stored.value("opt_n"), QVariant(qint64(5)));
        // A required column with a default is left out of the statement, so the database supplies
        // its 5. Filling it with 0 would override that default.
        QVERIFY(!data.contains("opt_n"));
    }

    // The fill reads the declared type as SQLite gives it an affinity, as
    // the number check reads it: integer affinity ("INT" anywhere) 0, text
    // ("CHAR", "CLOB", "TEXT") "General", none ("BLOB" or no type)
    // "General", real ("REAL", "FLOA", "DOUB") 0.0, any other numeric 0. A
    // row the caller left the column out of is saved, never refused for
    // the fill.
    void postFillReadsTheDeclaredTypeAsSQLite_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QVariant>("filled");
        QTest::addColumn<QString>("storedAs"); // typeof() of the stored value
        QTest::newRow("INTEGER") << "INTEGER" << QVariant(qint64(0)) << "integer";
        QTest::newRow("BIGINT") << "BIGINT" << QVariant(qint64(0)) << "integer";
        // "POINT" contains "INT", and SQLite looks for that before "FLOA", so the column has
        // integer affinity despite its name.
        QTest::newRow("FLOATING POINT: INT comes first") << "FLOATING POINT" << QVariant(qint64(0)) << "integer";
        QTest::newRow("REAL") << "REAL" << QVariant(0.0) << "real";
        QTest::newRow("DOUBLE") << "DOUBLE" << QVariant(0.0) << "real";
        QTest::newRow("DOUBLE PRECISION") << "DOUBLE PRECISION" << QVariant(0.0) << "real";
        QTest::newRow("FLOAT") << "FLOAT" << QVariant(0.0) << "real";
        // The declared type is read without regard to case.
        QTest::newRow("lower-case double") << "double" << QVariant(0.0) << "real";
        // The numeric types that match no other group get a whole 0, and SQLite stores it as an
        // integer.
        QTest::newRow("NUMERIC") << "NUMERIC" << QVariant(qint64(0)) << "integer";
        QTest::newRow("DECIMAL(10,2)") << "DECIMAL(10,2)" << QVariant(qint64(0)) << "integer";
        QTest::newRow("BOOLEAN") << "BOOLEAN" << QVariant(qint64(0)) << "integer";
        QTest::newRow("MONEY") << "MONEY" << QVariant(qint64(0)) << "integer";
        QTest::newRow("TEXT") << "TEXT" << QVariant("General") << "text";
        QTest::newRow("VARCHAR(20)") << "VARCHAR(20)" << QVariant("General") << "text";
        QTest::newRow("CLOB") << "CLOB" << QVariant("General") << "text";
        // The text names are looked for before the real ones, so "TEXT" wins although "DOUBLE"
        // stands first.
        QTest::newRow("TEXT before DOUB") << "DOUBLE TEXT" << QVariant("General") << "text";
        QTest::newRow("BLOB") << "BLOB" << QVariant("General") << "text";
        // An empty declaration leaves the column with no type at all in the CREATE TABLE below.
        QTest::newRow("no type") << "" << QVariant("General") << "text";
    }
    void postFillReadsTheDeclaredTypeAsSQLite()
    {
        QFETCH(QString, declared);
        QFETCH(QVariant, filled);
        QFETCH(QString, storedAs);
        TestEnv env;
        env.exec(QStringLiteral("CREATE TABLE scratch_affinity (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "figure %1 NOT NULL, note TEXT)").arg(declared));
        const QVariantMap r = post(env, "scratch_affinity", {{"note", "sent"}});
        // Shows the facade's own message on a failure, since a fill of the wrong kind would appear
        // as a refusal here.
        QVERIFY2(r.value("status") == QVariant(200), qPrintable(r.value("message").toString()));
        const QVariant answered = r.value("data").toMap().value("figure");
        // A whole 0 may come back as a 32-bit or a 64-bit integer, so only double or not double is
        // compared, and the value as text.
        QCOMPARE(answered.typeId() == QMetaType::Double, filled.typeId() == QMetaType::Double);
        QCOMPARE(answered.toString(), filled.toString());
        // Read without an id: the table was just created and holds this one row.
        const Row stored = env.query("SELECT figure, typeof(figure) AS kind FROM scratch_affinity").first();
        QCOMPARE(stored.value("kind").toString(), storedAs);
        QCOMPARE(stored.value("figure").toString(), filled.toString());
    }

    void postFillsTypeWithTableDefault_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("scratch");
        QTest::addColumn<QString>("type");
        QTest::newRow("account groups") << "account-groups" << "account_groups" << false << "Assets";
        QTest::newRow("accounts") << "accounts" << "accounts" << false << "Both";
        // The default belongs to the table and not to the endpoint: "parties" maps to accounts and
        // so gets the same "Both".
        QTest::newRow("parties") << "parties" << "accounts" << false << "Both";
        QTest::newRow("vouchers") << "vouchers" << "vouchers" << true << "Journal";
        QTest::newRow("transactions") << "transactions" << "transactions" << true << "Sale";
        QTest::newRow("any other table") << "scratch_kinds" << "scratch_kinds" << true << "General";
    }
    void postFillsTypeWithTableDefault()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, table);
        QFETCH(bool, scratch);
        QFETCH(QString, type);
        TestEnv env;
        // The table is built anew with a required `type` that has no default, so the value found
        // can only come from the facade. The drop is needed as the database may already hold a
        // table of that name.
        if (scratch) {
            env.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
            env.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT,"
                                    " type TEXT NOT NULL)").arg(table));
        }
        // A missing type and a blank one must end up the same.
        for (const QVariantMap& sent : {QVariantMap{{"name", "n"}}, QVariantMap{{"name", "n"}, {"type", "  "}}}) {
            const QVariantMap r = post(env, endpoint, sent);
            QCOMPARE(r.value("status"), QVariant(200));
            QCOMPARE(r.value("data").toMap().value("type"), QVariant(type));
            QCOMPARE(rowById(env, table, r.value("data").toMap().value("id")).value("type"), QVariant(type));
        }
    }

    void postUpdateOrInsertById_data()
    {
        QTest::addColumn<QString>("idKind");
        QTest::addColumn<bool>("update");
        QTest::newRow("no id") << "absent" << false;
        // An empty id is what a form for a new record may send; it must insert and not look for a
        // row to update.
        QTest::newRow("empty text") << "empty" << false;
        QTest::newRow("null") << "null" << false;
        QTest::newRow("id as text") << "text" << true;
        QTest::newRow("id as integer") << "integer" << true;
    }
    void postUpdateOrInsertById()
    {
        QFETCH(QString, idKind);
        QFETCH(bool, update);
        TestEnv env;
        const qint64 existing = env.insert("accounts", {{"name", "Old"}, {"type", "Customer"}, {"phone", "111"}});
        QVariantMap sent{{"name", "New"}, {"type", "Supplier"}};
        if (idKind == "empty")
            sent.insert("id", QString(""));
        else if (idKind == "null")
            sent.insert("id", QVariant());
        else if (idKind == "text")
            sent.insert("id", QString::number(existing));
        else if (idKind == "integer")
            sent.insert("id", existing);
        // Counted after the first account is in, so an insert adds exactly one and an update none.
        const qint64 before = count(env, "accounts");
        const QVariantMap r = post(env, "accounts", sent);
        QCOMPARE(r.value("status"), QVariant(200));
        const QVariantMap data = r.value("data").toMap();
        QCOMPARE(data.value("id").typeId(), QMetaType::LongLong);
        if (update) {
            QCOMPARE(data.value("id").toLongLong(), existing);
            QCOMPARE(count(env, "accounts"), before);
            const Row stored = rowById(env, "accounts", existing);
            QCOMPARE(stored.value("name"), QVariant("New"));
            QCOMPARE(stored.value("type"), QVariant("Supplier"));
            QCOMPARE(stored.value("phone"), QVariant("111")); // absent key left as stored
        } else {
            // A new row gets an id above the existing one, and the check after next makes sure
            // that the old row was not overwritten.
            QVERIFY(data.value("id").toLongLong() > existing);
            QCOMPARE(count(env, "accounts"), before + 1);
            QCOMPARE(rowById(env, "accounts", existing).value("name"), QVariant("Old"));
            QCOMPARE(rowById(env, "accounts", data.value("id")).value("name"), QVariant("New"));
        }
    }

    void postUpdateWithBadIdFails_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("not a number") << QVariant("abc") << "abc";
        // Unlike an empty text, a blank is taken as an id and fails. Nothing in it can be looked
        // for in the message, so `mentions` is empty, which contains() finds in any text.
        QTest::newRow("blank") << QVariant(" ") << "";
        // An id that matches no row is an error. It is neither inserted as a new row nor answered
        // as saved.
        QTest::newRow("no such row") << QVariant("999999") << "999999";
        QTest::newRow("no such row, integer") << QVariant(999998) << "999998";
    }
    void postUpdateWithBadIdFails()
    {
        QFETCH(QVariant, id);
        QFETCH(QString, mentions);
        TestEnv env;
        const qint64 before = count(env, "accounts");
        LogCapture log;
        const QVariantMap r = post(env, "accounts", {{"id", id}, {"name", "Ghost"}});
        QCOMPARE(r.value("status"), QVariant(500));
        QCOMPARE(r.value("error"), QVariant(true));
        QVERIFY(!r.contains("data"));
        const QString message = r.value("message").toString();
        // The message has to name the table and the id that was sent, as nothing else in the
        // envelope does.
        QVERIFY2(message.startsWith("Local DB Error: "), qPrintable(message));
        QVERIFY2(message.contains("accounts"), qPrintable(message));
        QVERIFY2(message.contains(mentions), qPrintable(message));
        QVERIFY(log.has("Offline Insert Error on table accounts: "));
        // Shows that the bad id did not fall back to an insert.
        QCOMPARE(count(env, "accounts"), before);
    }

    void postPartialUpdateKeepsOtherColumns()
    {
        TestEnv env;
        const qint64 id = env.insert("financial_years", {{"name", "2024-25"}, {"start_date", "2024-04-01"},
                                                         {"end_date", "2025-03-31"}, {"is_active", 0}});
        // Only the id and one column are sent. The required columns left out must not be filled as
        // they would be for a new row, or the year would lose its name and dates.
        const QVariantMap r = post(env, "financial_years", {{"id", id}, {"is_active", 1}});
        QCOMPARE(r.value("status"), QVariant(200));
        const Row stored = rowById(env, "financial_years", id);
        QCOMPARE(stored.value("is_active"), QVariant(qint64(1)));
        QCOMPARE(stored.value("name"), QVariant("2024-25"));
        QCOMPARE(stored.value("start_date"), QVariant("2024-04-01"));
    }

    void postUpdateWithBlankRequiredColumnFillsIt()
    {
        TestEnv env;
        const qint64 id = env.insert("account_groups", {{"name", "Old"}, {"type", "Income"}});
        // Absent in an update: kept. Present and blank: filled.
        QCOMPARE(post(env, "account-groups", {{"id", id}, {"name", "N"}}).value("status"), QVariant(200));
        QCOMPARE(rowById(env, "account_groups", id).value("type"), QVariant("Income"));
        // The blank type replaces the stored "Income" with the table's default "Assets"; it is not
        // ignored. Sending a required column blank in an update therefore loses the old value.
        QCOMPARE(post(env, "account-groups", {{"id", id}, {"type", ""}}).value("status"), QVariant(200));
        QCOMPARE(rowById(env, "account_groups", id).value("type"), QVariant("Assets"));
    }

    void postConstraintFailureIsReported()
    {
        TestEnv env;
        const qint64 id = env.insert("accounts", {{"name", "A"}, {"type", "Customer"}});
        // NOT NULL with a default, sent as null in an update: SQLite refuses it.
        const QVariantMap r = post(env, "accounts", {{"id", id}, {"current_balance", QVariant()}});
        QCOMPARE(r.value("status"), QVariant(500));
        QCOMPARE(r.value("error"), QVariant(true));
        QVERIFY(r.value("message").toString().startsWith("Local DB Error: "));
        // SQLite's own reason is passed on inside the message, behind the prefix.
        QVERIFY(r.value("message").toString().contains("NOT NULL"));
    }

    void postToLineTableNeverWritesProducts()
    {
        TestEnv env;
        // Rebuilt with known columns, none of them required, so no fill takes part in this test.
        env.exec("DROP TABLE IF EXISTS bom_items");
        env.exec("CREATE TABLE bom_items (id INTEGER PRIMARY KEY AUTOINCREMENT, bom_id INTEGER, product_id INTEGER,"
                 " quantity REAL)");
        const qint64 products = count(env, "products");
        const QVariantMap r = post(env, "bom_items", {{"bom_id", 1}, {"product_id", 2}, {"quantity", 3.5}});
        QCOMPARE(r.value("status"), QVariant(200));
        QCOMPARE(count(env, "bom_items"), qint64(1));
        // "bom_items" contains the key "items". Were it mapped to products, the row would land
        // there and this count would change.
        QCOMPARE(count(env, "products"), products);
    }

    void postToMissingTable_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("message");
        QTest::newRow("update") << "settings/communications/update" << "Table update does not exist locally";
        QTest::newRow("initiate") << "settings/topup/initiate" << "Table initiate does not exist locally";
        QTest::newRow("verify") << "settings/topup/verify" << "Table verify does not exist locally";
    }
    void postToMissingTable()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, message);
        TestEnv env;
        // A write to a missing table is an error, whereas a read of one answers an empty list with
        // status 200.
        const QVariantMap r = ApiService().postApi(endpoint, {{"amount", 100}}).result();
        QCOMPARE(r.value("status"), QVariant(500));
        QCOMPARE(r.value("error"), QVariant(true));
        QCOMPARE(r.value("message"), QVariant(message));
        QVERIFY(!r.contains("data"));
    }

    // ---- deleteApi -------------------------------------------------------

    void deleteByEndpoint_data()
    {
        QTest::addColumn<QString>("suffix"); // appended to the endpoint; "<id>" stands for the row's id
        QTest::addColumn<bool>("deleted");
        QTest::newRow("id") << "/<id>" << true;
        // No id can be read from the path, so nothing is deleted, yet the answer is the same
        // "Deleted locally" with status 200. A caller cannot tell from the envelope whether a row
        // went.
        QTest::newRow("not a number") << "/abc" << false;
        QTest::newRow("no id") << "/" << false;
        // Text after the id does not hide it: the number is found although it is not the last
        // part.
        QTest::newRow("id then text") << "/<id>/edit" << true;
        // The query string is not cut off here as it is when the table is mapped. For id 7 the
        // last part reads "7?force=1", which is no number, so the row stays.
        QTest::newRow("query string spoils the id") << "/<id>?force=1" << false;
    }
    void deleteByEndpoint()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, deleted);
        TestEnv env;
        const qint64 id = env.insert("account_groups", {{"name", "Doomed"}, {"type", "Assets"}});
        const qint64 before = count(env, "account_groups");
        // replace() changes the text in place, so it works on a copy of the fetched suffix.
        const QString endpoint = QStringLiteral("account-groups") + QString(suffix).replace("<id>", QString::number(id));
        const QVariantMap r = ApiService().deleteApi(endpoint).result();
        QCOMPARE(QStringList(r.keys()), (QStringList{"error", "message", "status"}));
        QCOMPARE(r.value("status"), QVariant(200));
        QCOMPARE(r.value("error"), QVariant(false));
        QCOMPARE(r.value("message"), QVariant("Deleted locally"));
        QCOMPARE(rowById(env, "account_groups", id).isEmpty(), deleted);
        // One row fewer or none: a path without a usable id must not empty the table.
        QCOMPARE(count(env, "account_groups"), before - (deleted ? 1 : 0));
    }

    void deleteUsesTheHelperEndpoint()
    {
        TestEnv env;
        const qint64 id = env.insert("account_groups", {{"name", "Doomed"}, {"type", "Assets"}});
        const QVariantMap r = ApiService().deleteApi(ApiConstants::deleteAccountGroup(id)).result();
        QCOMPARE(r.value("status"), QVariant(200));
        QVERIFY(rowById(env, "account_groups", id).isEmpty());
    }

    void deleteFromMissingTableFails()
    {
        TestEnv env;
        LogCapture log;
        // A missing table is a failure here, unlike a missing id, and "Delete failed" is all the
        // caller is told.
        const QVariantMap r = ApiService().deleteApi("settings/topup/verify/3").result();
        QCOMPARE(QStringList(r.keys()), (QStringList{"error", "message", "status"}));
        QCOMPARE(r.value("status"), QVariant(500));
        QCOMPARE(r.value("error"), QVariant(true));
        QCOMPARE(r.value("message"), QVariant("Delete failed"));
        // Nothing is logged for it, where a failed read or a failed write leaves a line.
        QVERIFY(log.lines().isEmpty());
    }

    // ---- opening failure -------------------------------------------------

    void openingFailureReachesTheCaller()
    {
        TestEnv env(false);
        // Points at a file that does not exist, and does so before the first request, so the
        // database cannot be opened when the calls below need it.
        LocalDatabaseService::instance().setAssetPath(env.dir() + "/no-such-asset.db");
        for (auto future : {ApiService().getApi("accounts"), ApiService().postApi("accounts", {{"name", "x"}}),
                            ApiService().deleteApi("accounts/1")}) {
            // Waits first, so that a call that never finishes fails the test here and does not
            // block it in result().
            QVERIFY(waitFor(future));
            // A failure to open is not turned into an envelope with status 500. It is thrown on by
            // result(), so a caller that reads only the status must handle this exception too.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, future.result());
        }
    }

    // ---- save: the envelope read as a typed outcome -----------------------
    void envelopeReadAsOutcome_data()
    {
        QTest::addColumn<QVariantMap>("envelope");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("message");
        // The kinds travel as int, which Qt Test can hold in a column without registering the
        // enum.
        const int done = int(Outcome::Kind::Done), refused = int(Outcome::Kind::Refused), failed = int(Outcome::Kind::Failed);
        QTest::newRow("200 with id") << QVariantMap{{"status", 200}, {"message", "Saved successfully"}, {"data", QVariantMap{{"id", 12}}}}
                                     << done << qint64(12) << "Saved successfully";
        // Success does not need data: the outcome is Done with id 0, so an id of 0 means that none
        // was given.
        QTest::newRow("200 without data") << QVariantMap{{"status", 200}} << done << qint64(0) << "";
        // 409 is the one status among these rows that reads as a refusal; the other unsuccessful
        // ones read as failures.
        QTest::newRow("409 refusal") << QVariantMap{{"status", 409}, {"message", "In use"}} << refused << qint64(0) << "In use";
        QTest::newRow("500") << QVariantMap{{"status", 500}, {"message", "Error: x"}} << failed << qint64(0)
                             << "Error: x";
        QTest::newRow("sign-in failure, status false") << QVariantMap{{"status", false}, {"message", "No"}} << failed
                                                       << qint64(0) << "No";
        QTest::newRow("no status") << QVariantMap{} << failed << qint64(0) << "";
    }
    void envelopeReadAsOutcome()
    {
        QFETCH(QVariantMap, envelope);
        const Outcome o = Outcome::fromEnvelope(envelope);
        // QTEST compares with the data column of that name, so only the envelope has to be fetched
        // above.
        QTEST(int(o.kind), "kind");
        QTEST(o.id, "id");
        QTEST(o.message, "message");
    }

    void saveAnswersAnOutcome()
    {
        TestEnv env;
        const Outcome saved = ApiService().save("product_brands", {{"name", "Tata"}}).result();
        QVERIFY(saved.isDone());
        // The id in the outcome is the one the database gave to the new row.
        QCOMPARE(rowById(env, "product_brands", saved.id).value("name"), QVariant("Tata"));
        const Outcome missing = ApiService().save("no_such_things", {{"name", "x"}}).result();
        QVERIFY(missing.isFailed());
        // save() puts "Error: " before the facade's message for a failed write. The envelope
        // itself has the message without it, as postToMissingTable shows.
        QCOMPARE(missing.message, QStringLiteral("Error: Table no_such_things does not exist locally"));
    }

    // A number that is not finite or is beyond the bound is refused with an
    // error status and nothing is written, never stored as NULL with 200.
    void postRefusesOutOfBoundNumbers_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("saved");
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << false;
        QTest::newRow("inf") << QVariant(std::numeric_limits<double>::infinity()) << false;
        QTest::newRow("-inf") << QVariant(-std::numeric_limits<double>::infinity()) << false;
        QTest::newRow("1e308") << QVariant(1e308) << false;
        // The bound is 1e12 and counts as allowed itself. A double still tells apart steps of 0.01
        // at this size, so this value really is above it.
        QTest::newRow("just over the bound") << QVariant(1e12 + 0.01) << false;
        // Sent as a 64-bit integer, so the bound must be checked for whole numbers as well as for
        // doubles.
        QTest::newRow("whole number over the bound") << QVariant(qint64(2000000000000)) << false;
        // Text is judged by the number it reads as, so the bound cannot be passed by sending the
        // amount as text.
        QTest::newRow("text 1e308") << QVariant(QStringLiteral("1e308")) << false;
        QTest::newRow("text nan") << QVariant(QStringLiteral("nan")) << false;
        QTest::newRow("text inf") << QVariant(QStringLiteral("inf")) << false;
        QTest::newRow("the bound itself") << QVariant(1e12) << true;
        QTest::newRow("negative") << QVariant(-2500.5) << true;
        QTest::newRow("finite") << QVariant(2500.5) << true;
    }
    void postRefusesOutOfBoundNumbers()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, saved);
        TestEnv env;
        const qint64 before = count(env, "accounts");
        const QVariantMap answer =
            post(env, "accounts", {{"name", "Ravi"}, {"type", "Customer"}, {"opening_balance", value}});
        if (saved) {
            QCOMPARE(answer.value("status").toInt(), 200);
            QCOMPARE(count(env, "accounts"), before + 1);
            return;
        }
        // A value that was refused answers 400, while a statement that failed in the database
        // answers 500.
        QCOMPARE(answer.value("status").toInt(), 400);
        QCOMPARE(answer.value("error").toBool(), true);
        QCOMPARE(answer.value("message").toString(), QString("Enter a valid amount"));
        QCOMPARE(count(env, "accounts"), before);
        // Although the value was refused, the typed outcome is Failed: of the statuses tested,
        // only 409 gives Refused.
        QVERIFY(Outcome::fromEnvelope(answer).isFailed());
    }

    // An update with such a number leaves the stored row as it was.
    void postUpdateRefusesOutOfBoundNumbers()
    {
        TestEnv env;
        const qint64 id = env.insert("accounts", {{"name", "Ravi"}, {"type", "Customer"}, {"opening_balance", 100.0}});
        const QVariantMap answer = post(env, "accounts", {{"id", id}, {"opening_balance", qQNaN()}});
        QCOMPARE(answer.value("status").toInt(), 400);
        QCOMPARE(rowById(env, "accounts", id).value("opening_balance").toDouble(), 100.0);
    }

    // A numeric column takes a number or the refusal "Enter a valid amount";
    // a date column a real yyyy-MM-dd date or "Enter a valid date". Nothing
    // is written on a refusal; an accepted text is stored as what it reads.
    void postStoresNumbersAndRealDatesOnly_data()
    {
        // Only the position in the list is passed, as Sent is not a type that a data column can
        // hold without being registered.
        QTest::addColumn<int>("index");
        const QList<Sent> all = sentValues();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }
    void postStoresNumbersAndRealDatesOnly()
    {
        QFETCH(int, index);
        const Sent sent = sentValues().at(index);
        TestEnv env;
        // The same mapping as the facade uses, so the count and the read below look at the table
        // that the post writes to.
        const QString table = ApiService::mapEndpointToTable(sent.endpoint);
        const qint64 before = count(env, table);
        QVariantMap row = sent.base;
        // Replaces the column if the base row already has it, as it does for the attendance date.
        row.insert(sent.column, sent.value);
        const QVariantMap answer = post(env, sent.endpoint, row);
        if (!sent.refusal.isEmpty()) {
            QCOMPARE(answer.value("status").toInt(), 400);
            QCOMPARE(answer.value("message").toString(), sent.refusal);
            QCOMPARE(count(env, table), before);
            // An update is refused alike and leaves the row as it was.
            const qint64 id = post(env, sent.endpoint, sent.base).value("data").toMap().value("id").toLongLong();
            const Row stored = rowById(env, table, id);
            // An id of 0 would mean that the base itself was not saved, and the update after it
            // would test nothing.
            QVERIFY(id > 0);
            // The update carries just the id and the bad value, so no other column can cause the
            // refusal.
            QVariantMap update{{"id", id}, {sent.column, sent.value}};
            const QVariantMap again = post(env, sent.endpoint, update);
            QCOMPARE(again.value("status").toInt(), 400);
            QCOMPARE(again.value("message").toString(), sent.refusal);
            // The whole row is compared, so a write to any column would be noticed, not just one
            // to the column under test.
            QCOMPARE(rowById(env, table, id), stored);
            return;
        }
        QVERIFY2(answer.value("status").toInt() == 200, qPrintable(answer.value("message").toString()));
        const Row stored = rowById(env, table, answer.value("data").toMap().value("id"));
        QCOMPARE(stored.value(sent.column), sent.stored);
        // Variants holding 7 and 7.0 compare as equal, so the type is checked by itself. For
        // "1000" in an amount column it must be a double and not text.
        QCOMPARE(stored.value(sent.column).typeId(), sent.stored.typeId());
    }

    // After every value of the table above has been sent to one database, no
    // numeric column holds anything but numbers and no date column anything
    // but real dates.
    void noBadValueIsStoredAnywhere()
    {
        TestEnv env;
        // Checked before anything is sent, so that a bad value found at the end must have come
        // from the posts.
        QCOMPARE(badStoredValues(env), QStringList());
        for (const Sent& sent : sentValues()) {
            QVariantMap row = sent.base;
            row.insert(sent.column, sent.value);
            // The answer is not looked at: some of these are saved and some refused, and only what
            // is stored at the end matters.
            post(env, sent.endpoint, row);
            const qint64 id = post(env, sent.endpoint, sent.base).value("data").toMap().value("id").toLongLong();
            // Sends the value a second time as an update of the row just saved, since inserting
            // and updating are two ways for a bad value to get in.
            post(env, sent.endpoint, {{"id", id}, {sent.column, sent.value}});
        }
        QCOMPARE(badStoredValues(env), QStringList());
    }
};

QTEST_MAIN(TestApiService)
#include "tst_api_service.moc"

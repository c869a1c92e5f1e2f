/*
 * Exercises saving, loading and reading the firm's profile, along with the choice of logo to show
 * and the web images accepted for it. The database tests build their own TestEnv, hand its
 * database to FirmProfile through env.db and then read the tables back with plain queries, so the
 * stored rows are checked as well as the reported outcome. Record parsing, logo choice and address
 * rules are table driven and need no database: a slot ending in _data fills the rows, and Qt Test
 * runs the slot of the same name once for each.
 */
#include "platform/network_image.h"
#include "services/admin/firm_profile.h"
#include "services/api_service.h"
#include "support/test_env.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

namespace {
// Id 1 has to be an administrator in the database TestEnv sets up, because the saves that are
// expected to succeed are made in this name.
const AdminAccess::Actor kAdmin{1, QStringLiteral("Admin")};

// The outer blanks matter: a save must trim them, while the line break inside the address must
// survive.
FirmProfile::Profile sample()
{
    FirmProfile::Profile p;
    p.businessName = "  Sharma Traders ";
    p.ownerName = " R. Sharma ";
    p.gstNo = " 27ABCDE1234F1Z5 ";
    p.phone = " 9812345678 ";
    p.email = "";
    p.address = " 12 Mandi Road\nNagpur ";
    p.stateId = 27;
    p.logo = "/home/user/logo.png";
    return p;
}
} // namespace

class TestFirmProfile : public QObject {
    Q_OBJECT
private slots:
    void shippedRowOne()
    {
        TestEnv env;
        const Rows rows = env.query("SELECT * FROM company_profile");
        // A new database already holds its single profile row before anything is saved.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id"), QVariant(qint64(1)));
        // The facade reads it as the screen does.
        const QVariantMap r = env.db([](DatabaseHandle& db) { return ApiService::getApiOn(db, "company_profile"); });
        QCOMPARE(FirmProfile::recordFrom(r.value("data")).value("id"), QVariant(qint64(1)));
    }

    void saveAndReloadAlsoWritesTheTenant()
    {
        TestEnv env;
        const Outcome o = env.db([](DatabaseHandle& db) { return FirmProfile::save(db, sample(), 1, kAdmin); });
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QCOMPARE(o.message, QString("Firm Profile Updated Successfully!"));
        // Still one row, so the save changed the existing profile and did not add a second.
        QCOMPARE(env.query("SELECT * FROM company_profile").size(), 1);
        const FirmProfile::Profile p = env.db([](DatabaseHandle& db) { return FirmProfile::load(db); });
        QCOMPARE(p.businessName, QString("Sharma Traders"));
        QCOMPARE(p.ownerName, QString("R. Sharma"));
        QCOMPARE(p.gstNo, QString("27ABCDE1234F1Z5"));
        QCOMPARE(p.phone, QString("9812345678"));
        QCOMPARE(p.email, QString(""));
        QCOMPARE(p.address, QString("12 Mandi Road\nNagpur"));
        // A missing state would compare as 0 against 27 and fail normally, without reading an
        // empty optional.
        QCOMPARE(p.stateId.value_or(0), qint64(27));
        QCOMPARE(p.logo.value_or(""), QString("/home/user/logo.png"));
        // A blank field is stored empty, not null or filled.
        QCOMPARE(env.query("SELECT email FROM company_profile").first().value("email"), QVariant(""));

        // Printed documents read the tenant row.
        const Row t = env.query("SELECT * FROM tenants WHERE id = 1").first();
        QCOMPARE(t.value("business_name"), QVariant("Sharma Traders"));
        QCOMPARE(t.value("gst_no"), QVariant("27ABCDE1234F1Z5"));
        QCOMPARE(t.value("phone"), QVariant("9812345678"));
        QCOMPARE(t.value("address"), QVariant("12 Mandi Road\nNagpur"));
        QCOMPARE(t.value("owner_name"), QVariant("Administrator")); // not part of the mirror
    }

    // An unset optional must reach the table as NULL. That differs from a blank text field such as
    // the e-mail, which is stored as empty text.
    void noStateAndNoLogoStoreNull()
    {
        TestEnv env;
        FirmProfile::Profile p = sample();
        p.stateId.reset();
        p.logo.reset();
        QVERIFY(env.db([&](DatabaseHandle& db) { return FirmProfile::save(db, p, 1, kAdmin); }).isDone());
        const Row r = env.query("SELECT state_id, logo_url FROM company_profile").first();
        QVERIFY(r.value("state_id").isNull());
        QVERIFY(r.value("logo_url").isNull());
    }

    void failureOrRefusalWritesNothing_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("asClerk");
        // Without this table the second half of the save fails, so the profile change must be
        // undone too.
        QTest::newRow("tenant row cannot be written") << "DROP TABLE tenants" << false;
        QTest::newRow("not an administrator") << "" << true;
    }
    void failureOrRefusalWritesNothing()
    {
        QFETCH(QString, breakage);
        QFETCH(bool, asClerk);
        TestEnv env;
        if (!breakage.isEmpty())
            env.exec(breakage);
        AdminAccess::Actor actor = kAdmin;
        if (asClerk) {
            // The role grants nothing and the user is active, so missing administrator rights are
            // the only ground for refusal.
            const qint64 role = env.insert("user_roles", {{"name", "Clerk"}, {"permissions", "{}"}});
            actor.userId = env.insert("users", {{"name", "C"}, {"email", "c@x.in"}, {"role_id", role}, {"status", 1}});
        }
        const Outcome o = env.db([&](DatabaseHandle& db) { return FirmProfile::save(db, sample(), 1, actor); });
        QVERIFY(!o.isDone());
        // A refusal carries a fixed text, while a database failure starts with "Error: " and goes
        // on with details that vary.
        if (asClerk)
            QCOMPARE(o.message, AdminAccess::kAdminOnly);
        else
            QVERIFY(o.message.startsWith("Error: "));
        // This is the name the row had before the save; "Sharma Traders" here would mean that a
        // failed save left its mark.
        QCOMPARE(env.query("SELECT business_name FROM company_profile").first().value("business_name"),
                 QVariant("My Local Enterprise"));
    }

    // An UPDATE alone would find no row to change, so save has to insert one, again with id 1.
    void missingRowIsMadeAgain()
    {
        TestEnv env;
        env.exec("DELETE FROM company_profile");
        QVERIFY(env.db([](DatabaseHandle& db) { return FirmProfile::save(db, sample(), 1, kAdmin); }).isDone());
        QCOMPARE(env.query("SELECT id FROM company_profile").first().value("id"), QVariant(qint64(1)));
    }

    void recordFromAnswers_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QString>("name"); // business_name of the record, "" for empty
        const QVariantMap a{{"business_name", "A"}};
        const QVariantMap b{{"business_name", "B"}};
        QTest::newRow("list: first row") << QVariant(QVariantList{a, b}) << "A";
        QTest::newRow("empty list") << QVariant(QVariantList{}) << "";
        // "data" holds B beside the expected A, which proves the precedence: company_profile and
        // company are both tried before data.
        QTest::newRow("map company_profile") << QVariant(QVariantMap{{"company_profile", a}, {"data", b}}) << "A";
        QTest::newRow("map company") << QVariant(QVariantMap{{"company", a}, {"data", b}}) << "A";
        QTest::newRow("map data") << QVariant(QVariantMap{{"data", b}}) << "B";
        // A map with none of the wrapper keys is taken as the record itself.
        QTest::newRow("map itself") << QVariant(a) << "A";
        QTest::newRow("text") << QVariant("nothing") << "";
        QTest::newRow("null") << QVariant() << "";
    }
    void recordFromAnswers()
    {
        QFETCH(QVariant, data);
        QFETCH(QString, name);
        QCOMPARE(FirmProfile::fromRecord(FirmProfile::recordFrom(data)).businessName, name);
    }

    void logoFallbacks_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("picked");
        // The kind travels as an int, so LogoKind needs no meta-type declaration for use in a
        // column.
        QTest::addColumn<int>("kind");
        using K = FirmProfile::LogoKind;
        QTest::newRow("picked file wins") << QVariantMap{{"logo_url", "http://x/logo.png"}} << "/tmp/new.png" << int(K::PickedFile);
        QTest::newRow("web address") << QVariantMap{{"logo_url", "https://x/logo.png"}} << "" << int(K::Network);
        QTest::newRow("file path") << QVariantMap{{"logo_url", "/home/u/l.png"}} << "" << int(K::File);
        // Null counts as absent, so "/p.png" is used and gives File. An empty logo_url, two rows
        // further down, counts as present and stops the search.
        QTest::newRow("logo_path when logo_url is null")
            << QVariantMap{{"logo_url", QVariant()}, {"logo_path", "/p.png"}} << "" << int(K::File);
        QTest::newRow("logo_path when logo_url is absent") << QVariantMap{{"logo_path", "http://x/p.png"}} << "" << int(K::Network);
        QTest::newRow("empty logo_url hides logo_path")
            << QVariantMap{{"logo_url", ""}, {"logo_path", "/p.png"}} << "" << int(K::AddPhoto);
        QTest::newRow("nothing") << QVariantMap{} << "" << int(K::AddPhoto);
    }
    void logoFallbacks()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, picked);
        QFETCH(int, kind);
        const auto stored = FirmProfile::storedLogo(record);
        // Blank text in the table stands for no picked file.
        const auto p = picked.isEmpty() ? std::nullopt : std::optional<QString>(picked);
        QCOMPARE(int(FirmProfile::logoKind(p, stored)), kind);
    }

    void networkLogoLimits_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.com/logo.png" << true;
        QTest::newRow("http") << "http://example.com/logo.png" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://example.com/logo.png" << false;
        // The scheme is right but the host part is empty, so checking the scheme alone would let
        // it through.
        QTest::newRow("no host") << "http:///logo.png" << false;
        // Begins with "http" yet has no scheme, which a plain prefix test would miss.
        QTest::newRow("text") << "httpnot a url" << false;
    }
    void networkLogoLimits()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(NetworkImage::isAllowedUrl(QUrl(url)), allowed);
    }

    // Undecodable, oversized or absurdly large input must give a null image. The last case claims
    // 60000 x 60000 pixels, 3.6 billion of them, in a few bytes, so the size has to be judged
    // before memory is reserved for it.
    void networkLogoDecoding()
    {
        QImage img(8, 8, QImage::Format_ARGB32);
        img.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        QVERIFY(img.save(&buf, "PNG"));
        QCOMPARE(NetworkImage::decode(png).size(), QSize(8, 8));
        QVERIFY(NetworkImage::decode("not an image").isNull());
        QVERIFY(NetworkImage::decode({}).isNull());
        // The picture in front is valid, but the padding puts the total over kMaxBytes by the
        // length of the PNG, so the byte limit has to reject it.
        QVERIFY(NetworkImage::decode(png + QByteArray(NetworkImage::kMaxBytes, '\0')).isNull());
        // A header claiming a huge canvas with no pixels behind it.
        QVERIFY(NetworkImage::decode("P6\n60000 60000\n255\n\x01\x02").isNull());
    }

    void fetchRefusesOtherSchemesWithoutNetwork()
    {
        QObject context;
        bool answered = false;
        // Starts as a real 1 x 1 image, so the null check at the end proves that the callback
        // delivered a null one.
        QImage got(1, 1, QImage::Format_ARGB32);
        NetworkImage::fetch(&context, QUrl("file:///etc/hostname"), [&](const QImage& image) {
            answered = true;
            got = image;
        });
        // Runs the event loop until the callback has fired, so an immediate and a queued answer
        // both pass. The callback writes to locals of this slot and must be finished before it
        // returns.
        QTRY_VERIFY(answered);
        QVERIFY(got.isNull());
    }
};

QTEST_MAIN(TestFirmProfile)
#include "tst_firm_profile.moc"

/*
 * Exercises the messaging settings and the wallet top-up. Settings go through
 * Communications::save, which trims them and seals the credentials with the key from SecretStore,
 * and come back through Communications::load; the cases also look at the raw row and the database
 * file to see what was really stored. The top-up cases follow the steps of a payment: amount
 * check, initiate answer, checkout callbacks, the row sent for verification and the verification
 * answer. They feed TopUp's reading functions mainly with ready-made envelopes, and a fake
 * checkout plays the payment window.
 */
#include "platform/payment_checkout.h"
#include "platform/secret_store.h"
#include "services/admin/communications.h"
#include "services/admin/credential_cipher.h"
#include "services/admin/topup.h"
#include "services/api_service.h"
#include "support/fake_payment_checkout.h"
#include "support/test_env.h"

#include <QFile>
#include <QtTest>


namespace {
const AdminAccess::Actor kAdmin{1, QStringLiteral("Admin")};

// Credentials long and odd enough that finding them in the file means they
// are stored in the clear.
const QString kToken = QStringLiteral("EAAGm0PX4ZCpsBA-token-7f3a9c");
const QString kApiKey = QStringLiteral("evo-global-key-55c1e0d2");
const QString kSms = QStringLiteral("https://sms.example.in/send?token=9b8a7c6d");

Communications::Settings sample()
{
    // The id is left unset, so the first save inserts a row. Fields of more than the chosen
    // provider's block are filled, since saving must keep the others as well.
    Communications::Settings s;
    s.provider = "waba";
    // The outer blanks are deliberate: the reload is expected to give the token and the phone
    // number id without them.
    s.wabaAccessToken = " " + kToken + " ";
    s.wabaPhoneNumberId = " 1029384756 ";
    s.wabaBusinessAccountId = "5647382910";
    s.whatsappUrl = "https://evo.example.in";
    s.whatsappInstanceId = "shop-1";
    s.whatsappApiKey = kApiKey;
    s.smsApiKey = kSms;
    s.autoSendInvoice = true;
    return s;
}

// Raw content of the database file, or an empty array when it cannot be read. An empty array
// contains no secret, so a caller has to check for it before searching. The database can be used
// again afterwards through env.
QByteArray fileBytes(TestEnv& env)
{
    LocalDatabaseService::instance().close(); // everything on disk
    QFile f(env.dbPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// m_keys lives as long as the test object, so cases that keep the path set by init() share one key
// file, and a key made by the first to need it serves the later ones.
class TestCommunications : public QObject {
    Q_OBJECT
    QTemporaryDir m_keys;
private slots:
    void init()
    {
        // No secret service here: the key file in a folder of the test's own.
        SecretStore::setUseKeychain(false);
        SecretStore::setKeyFilePathForTests(m_keys.filePath("credentials.key"));
    }

    void keyFileIsPrivateAndStable()
    {
        // The fresh folder does not exist yet, so asking for the key has to create both folder and
        // file with their modes.
        const QString path = m_keys.filePath("fresh/credentials.key");
        SecretStore::setKeyFilePathForTests(path);
        const QByteArray key = SecretStore::key();
        QCOMPARE(key.size(), SecretStore::kKeyBytes);
        QCOMPARE(posixMode(path), 0600);
        QCOMPARE(posixMode(m_keys.filePath("fresh")), 0700);
        // Read back from the file after the cache is gone; a key file left
        // readable by an earlier build is narrowed.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        // Setting the path again, though unchanged, is what drops the cached key; without it the
        // comparison below would not touch the file.
        SecretStore::setKeyFilePathForTests(path);
        QCOMPARE(SecretStore::key(), key);
        QCOMPARE(posixMode(path), 0600);
    }

    void sealing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("clear");
        const QByteArray key(32, 'k');
        QTest::newRow("sealed") << CredentialCipher::seal("tok-123", key) << true << "tok-123";
        QTest::newRow("unicode") << CredentialCipher::seal("कुंजी ₹", key) << true << "कुंजी ₹";
        // A value without the seal's prefix is taken as clear text and returned as it is.
        QTest::newRow("legacy clear value") << "plain-token" << true << "plain-token";
        QTest::newRow("empty") << "" << true << "";
        // The wrong key gives no value at all, not garbled text, so a caller can tell a credential
        // it cannot open from an empty one, which does open.
        QTest::newRow("sealed with another key") << CredentialCipher::seal("tok", QByteArray(32, 'x')) << false << "";
        // Marked as sealed but with no valid content behind the mark: this must not fall back to
        // the clear-text reading.
        QTest::newRow("damaged") << "kenc1:AAAA" << false << "";
        // Changes one character near the end. Choosing B when an A is there and A otherwise makes
        // sure the text really differs.
        QTest::newRow("tampered") << [&] {
            QString s = CredentialCipher::seal("tok-123", key);
            s[s.size() - 3] = s[s.size() - 3] == 'A' ? 'B' : 'A';
            return s;
        }() << false << "";
    }
    void sealing()
    {
        QFETCH(QString, stored);
        QFETCH(bool, opens);
        QFETCH(QString, clear);
        const auto got = CredentialCipher::open(stored, QByteArray(32, 'k'));
        QCOMPARE(got.has_value(), opens);
        if (opens)
            QCOMPARE(*got, clear);
    }

    // Sealing the same text twice with one key must give different results, so equal credentials
    // do not show as equal in the database.
    void eachSealHasItsOwnNonce()
    {
        const QByteArray key(32, 'k');
        const QString a = CredentialCipher::seal("same", key);
        const QString b = CredentialCipher::seal("same", key);
        QVERIFY(a.startsWith(CredentialCipher::kPrefix));
        QVERIFY(a != b);
    }

    void saveAndReloadWithCredentialsSealed()
    {
        TestEnv env;
        const Outcome first = env.db([](DatabaseHandle& db) { return Communications::save(db, sample(), 1, kAdmin, SecretStore::key()); });
        QVERIFY2(first.isDone(), qPrintable(first.message));
        QCOMPARE(first.message, QString("Settings Saved Successfully!"));

        Communications::Settings s = env.db([](DatabaseHandle& db) { return Communications::load(db, SecretStore::key()); });
        QCOMPARE(s.id.value_or(0), first.id);
        QCOMPARE(s.provider, QString("waba"));
        QCOMPARE(s.wabaAccessToken, kToken);
        QCOMPARE(s.wabaPhoneNumberId, QString("1029384756"));
        QCOMPARE(s.wabaBusinessAccountId, QString("5647382910"));
        QCOMPARE(s.whatsappUrl, QString("https://evo.example.in"));
        QCOMPARE(s.whatsappInstanceId, QString("shop-1"));
        QCOMPARE(s.whatsappApiKey, kApiKey);
        QCOMPARE(s.smsApiKey, kSms);
        QVERIFY(s.autoSendInvoice);

        // Reads the columns directly, since load() would open the seals and hide how they are
        // stored.
        const Row stored = env.query("SELECT * FROM communications").first();
        for (const QString& column : Communications::credentialColumns())
            QVERIFY2(CredentialCipher::isSealed(stored.value(column).toString()), qPrintable(column));
        const QByteArray bytes = fileBytes(env);
        // Guards the search below, which would succeed on an unread file.
        QVERIFY(!bytes.isEmpty());
        for (const QString& secret : {kToken, kApiKey, kSms})
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));
        // Doubles as a control: it proves that clear text in the file is found by this search.
        QVERIFY(bytes.contains("1029384756")); // plain settings stay readable

        // The next save updates the same row and leaves the wallet alone.
        env.exec("UPDATE communications SET wa_credits = 250.5");
        // s was loaded before the wallet was set to 250.5, so a save that wrote the credits from s
        // would put the older amount back. Its id is set, which makes this save an update.
        s.provider = "managed";
        const Outcome second = env.db([&](DatabaseHandle& db) { return Communications::save(db, s, 1, kAdmin, SecretStore::key()); });
        QCOMPARE(second.id, first.id);
        QCOMPARE(env.query("SELECT * FROM communications").size(), 1);
        const Communications::Settings again = env.db([](DatabaseHandle& db) { return Communications::load(db, SecretStore::key()); });
        QCOMPARE(again.waCredits, 250.5);
        QCOMPARE(again.provider, QString("managed"));
        QCOMPARE(again.wabaAccessToken, kToken); // the hidden block's texts survive

        // Logged without the credentials.
        const Rows log = env.query("SELECT * FROM audit_logs WHERE module = 'Communications'");
        // One line for each of the two saves. The loops then go through every column of both, so a
        // secret in a description or any other field is caught.
        QCOMPARE(log.size(), 2);
        for (const Row& r : log)
            for (const QVariant& v : r)
                for (const QString& secret : {kToken, kApiKey, kSms})
                    QVERIFY(!v.toString().contains(secret));
    }

    // Loading accepts the clear value and the next save seals it, so an old row is converted by
    // ordinary use. The last load shows that the sealed form still opens to the same text.
    void legacyClearValueReadThenSealed()
    {
        TestEnv env;
        const qint64 id = env.insert("communications", {{"whatsapp_provider", "instance"}, {"whatsapp_api_key", "legacy-key-1"}});
        Communications::Settings s = env.db([](DatabaseHandle& db) { return Communications::load(db, SecretStore::key()); });
        QCOMPARE(s.whatsappApiKey, QString("legacy-key-1"));
        QCOMPARE(s.id.value_or(0), id);
        QVERIFY(env.db([&](DatabaseHandle& db) { return Communications::save(db, s, 1, kAdmin, SecretStore::key()); }).isDone());
        const QString stored = env.query("SELECT whatsapp_api_key FROM communications").first().value("whatsapp_api_key").toString();
        QVERIFY(CredentialCipher::isSealed(stored));
        QCOMPARE(env.db([](DatabaseHandle& db) { return Communications::load(db, SecretStore::key()); }).whatsappApiKey, QString("legacy-key-1"));
    }

    void emptyTableGivesDefaults()
    {
        TestEnv env;
        const Communications::Settings s = env.db([](DatabaseHandle& db) { return Communications::load(db, SecretStore::key()); });
        // No row means no id, and a save of settings without an id inserts one.
        QVERIFY(!s.id);
        QCOMPARE(s.provider, QString("managed"));
        QCOMPARE(s.waCredits, 0.0);
        QVERIFY(!s.autoSendInvoice);
        QVERIFY(s.wabaAccessToken.isEmpty());
    }

    void highestIdRowIsTheSettings()
    {
        TestEnv env;
        env.insert("communications", {{"whatsapp_provider", "waba"}});
        const qint64 newer = env.insert("communications", {{"whatsapp_provider", "instance"}});
        const auto s = env.db([](DatabaseHandle& db) { return Communications::load(db, SecretStore::key()); });
        QCOMPARE(s.id.value_or(0), newer);
        QCOMPARE(s.provider, QString("instance"));
    }

    void storedValuesRead_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<bool>("autoSend");
        QTest::addColumn<double>("credits");
        QTest::addColumn<qint64>("messages");
        // The counts fit 1.5 credits a message, rounded down: 150.5 gives 100, 3.0 gives 2 and
        // 1.49 gives 0. Text is included because SQLite columns may hold numbers as strings.
        QTest::newRow("text 1, text 150.5") << QVariantMap{{"auto_send_invoice", "1"}, {"wa_credits", "150.5"}} << true << 150.5 << qint64(100);
        QTest::newRow("number 1") << QVariantMap{{"auto_send_invoice", 1}, {"wa_credits", 3.0}} << true << 3.0 << qint64(2);
        QTest::newRow("0") << QVariantMap{{"auto_send_invoice", 0}, {"wa_credits", 0}} << false << 0.0 << qint64(0);
        QTest::newRow("text 0, just under one message") << QVariantMap{{"auto_send_invoice", "0"}, {"wa_credits", 1.49}} << false << 1.49 << qint64(0);
        QTest::newRow("absent") << QVariantMap{} << false << 0.0 << qint64(0);
        QTest::newRow("not a number") << QVariantMap{{"wa_credits", "abc"}} << false << 0.0 << qint64(0);
    }
    void storedValuesRead()
    {
        QFETCH(QVariantMap, row);
        QFETCH(bool, autoSend);
        QFETCH(double, credits);
        QFETCH(qint64, messages);
        const auto s = Communications::fromRow(row, QByteArray(32, 'k'));
        QCOMPARE(s.autoSendInvoice, autoSend);
        QCOMPARE(s.waCredits, credits);
        QCOMPARE(Communications::messagesLeft(s.waCredits), messages);
    }

    // The value strings are what the whatsapp_provider column stores, so changing one would cut
    // saved rows off from their block. The order is part of the check, because the entries are
    // read by position.
    void threeProviderBlocks()
    {
        const auto p = Communications::providers();
        QCOMPARE(p.size(), 3);
        QCOMPARE(p[0].value, QString("managed"));
        QCOMPARE(p[0].title, QString("Managed API"));
        QCOMPARE(p[0].badge, QString("₹1 / Message"));
        QCOMPARE(p[1].value, QString("waba"));
        QCOMPARE(p[1].title, QString("Official WABA"));
        QCOMPARE(p[1].badge, QString("Meta Billed"));
        QCOMPARE(p[2].value, QString("instance"));
        QCOMPARE(p[2].title, QString("Custom Instance"));
        QCOMPARE(p[2].badge, QString("Unlimited Msgs"));
    }

    void onlyAdministratorsSave()
    {
        TestEnv env;
        const qint64 role = env.insert("user_roles", {{"name", "Clerk"}, {"permissions", "{}"}});
        const qint64 clerk = env.insert("users", {{"name", "C"}, {"email", "c@x.in"}, {"role_id", role}, {"status", 1}});
        const Outcome o = env.db([&](DatabaseHandle& db) {
            return Communications::save(db, sample(), 1, AdminAccess::Actor{clerk, "C"}, SecretStore::key());
        });
        QVERIFY(o.isRefused());
        QVERIFY(env.query("SELECT * FROM communications").isEmpty());
    }

    // --- Top-up ---

    void topUpMinimum_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("proceeds");
        QTest::newRow("500") << "500" << true;
        QTest::newRow("100 exactly") << "100" << true;
        QTest::newRow("99.99") << "99.99" << false;
        QTest::newRow("not a number") << "abc" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("negative") << "-500" << false;
    }
    void topUpMinimum()
    {
        QFETCH(QString, entry);
        QFETCH(bool, proceeds);
        // amountRefusal() gives nothing when the amount will do, so an empty optional means the
        // entry proceeds. Text that is no number meets the same refusal as an amount that is too
        // low; 100 itself is enough and 99.99 is not.
        const auto refusal = TopUp::amountRefusal(TopUp::readAmount(entry));
        QCOMPARE(!refusal.has_value(), proceeds);
        if (refusal)
            QCOMPARE(*refusal, QString("Minimum top-up is ₹100"));
    }

    void initiateEndsWithTheFacadeMessage()
    {
        TestEnv env;
        const QVariantMap answer = env.db([](DatabaseHandle& db) {
            // The local API answers this endpoint as if initiate were a table name, finds none and
            // returns an error envelope, whose message readInitiate() must pass on word for word.
            return ApiService::postApiOn(db, TopUp::kInitiateEndpoint, TopUp::initiateRow(500.0), std::nullopt);
        });
        const TopUp::Initiate r = TopUp::readInitiate(answer);
        QCOMPARE(int(r.kind), int(TopUp::Initiate::Kind::Failed));
        QCOMPARE(r.message, QString("Table initiate does not exist locally"));
        QCOMPARE(env.query("SELECT wa_credits FROM communications").size(), 0);
    }

    void initiateAnswers_data()
    {
        QTest::addColumn<QVariantMap>("envelope");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        using K = TopUp::Initiate::Kind;
        QTest::newRow("refused without message") << QVariantMap{{"status", 500}} << int(K::Failed) << "Failed to initiate";
        // Status 200 is not enough: without data there is nothing to open, so the answer counts as
        // failed and carries the envelope's own message.
        QTest::newRow("200 without data") << QVariantMap{{"status", 200}, {"message", "x"}} << int(K::Failed) << "x";
        QTest::newRow("razorpay") << QVariantMap{{"status", 200}, {"data", QVariantMap{{"gateway", "razorpay"}, {"key", "rzp_k"}, {"amount", 50000}, {"order_id", "order_1"}, {"local_txn_id", "L1"}, {"prefill_name", "Shop"}}}}
                                  << int(K::OpenCheckout) << "";
        QTest::newRow("other gateway") << QVariantMap{{"status", 200}, {"data", QVariantMap{{"gateway", "cashfree"}}}}
                                       << int(K::OtherGateway) << "Cashfree is not integrated in this build yet.";
    }
    void initiateAnswers()
    {
        QFETCH(QVariantMap, envelope);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const TopUp::Initiate r = TopUp::readInitiate(envelope);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.message, message);
        if (r.kind == TopUp::Initiate::Kind::OpenCheckout) {
            QCOMPARE(r.orderId, QString("order_1"));
            QCOMPARE(r.localTxnId, QString("L1"));
            QCOMPARE(r.options.value("key"), QVariant("rzp_k"));
            QCOMPARE(r.options.value("amount"), QVariant(50000)); // passed on unchanged
            QCOMPARE(r.options.value("name"), QVariant("Kestro ERP"));
            QCOMPARE(r.options.value("description"), QVariant("WhatsApp Credit Recharge"));
            const QVariantMap prefill = r.options.value("prefill").toMap();
            QCOMPARE(prefill.value("name"), QVariant("Shop"));
            QCOMPARE(prefill.value("contact"), QVariant(""));
            QCOMPARE(r.options.value("theme").toMap().value("color"), QVariant("#10B981"));
        }
    }

    void checkoutAnswersReachHandlersUntilCleared()
    {
        QList<QString> heard;
        FakePaymentCheckout fake;
        fake.setHandlers({[&](const PaymentCheckout::Success& s) { heard << "ok " + s.paymentId; },
                          [&](const PaymentCheckout::Failure& f) { heard << TopUp::paymentFailedNotice(f); },
                          [&](const QString& w) { heard << TopUp::externalWalletNotice(w); }});
        fake.open({{"key", "k"}});
        QVERIFY(fake.opened());
        fake.succeed({"pay_1", "order_1", "sig"});
        fake.fail({2, "Card declined"});
        fake.chooseWallet("Paytm");
        fake.clear();
        fake.succeed({"pay_2", "order_1", "sig"});
        QCOMPARE(heard, (QList<QString>{"ok pay_1", "Payment Failed: Card declined", "External Wallet Selected: Paytm"}));

        // The order id comes from the first argument; the one in the success answer is not used,
        // as the text "ignored" shows by its absence from the row.
        const QVariantMap row = TopUp::verifyRow("order_1", "L1", {"pay_1", "ignored", "sig"});
        QCOMPARE(row, (QVariantMap{{"gateway", "razorpay"}, {"order_id", "order_1"}, {"local_txn_id", "L1"},
                                   {"razorpay_payment_id", "pay_1"}, {"razorpay_signature", "sig"}}));
    }

    // No event loop runs between open() and the check, so the failure handler has to be called
    // from within open(). The other two handlers are left empty.
    void standardCheckoutFailsAtOnce()
    {
        auto checkout = PaymentCheckout::create();
        QString failure;
        checkout->setHandlers({{}, [&](const PaymentCheckout::Failure& f) { failure = f.message; }, {}});
        checkout->open({{"key", ""}});
        QVERIFY(!failure.isEmpty());
    }

    // The status decides ok. A message in the envelope is used as it is, and success and refusal
    // each have a fallback text of their own when there is none.
    void verifyAnswers_data()
    {
        QTest::addColumn<QVariantMap>("envelope");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("ok with message") << QVariantMap{{"status", 200}, {"message", "Added ₹500"}} << true << "Added ₹500";
        QTest::newRow("ok without message") << QVariantMap{{"status", 200}} << true << "Recharged Successfully!";
        QTest::newRow("refused") << QVariantMap{{"status", 500}, {"message", "Table verify does not exist locally"}} << false
                                 << "Table verify does not exist locally";
        QTest::newRow("refused without message") << QVariantMap{{"status", 500}} << false << "Verification Failed";
    }
    void verifyAnswers()
    {
        QFETCH(QVariantMap, envelope);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        const auto v = TopUp::readVerify(envelope);
        QCOMPARE(v.ok, ok);
        QCOMPARE(v.message, message);
    }
};

QTEST_MAIN(TestCommunications)
#include "tst_communications.moc"

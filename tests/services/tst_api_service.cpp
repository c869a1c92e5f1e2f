#include "services/api_service.h"
#include "support/test_env.h"

#include <QtTest>

class TestApiService : public QObject {
    Q_OBJECT
private slots:
    void endpointToTable_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("table");
        QTest::newRow("account-groups") << "account-groups" << "account_groups";
        QTest::newRow("account-groups/7") << "account-groups/7" << "account_groups";
        QTest::newRow("account_groups") << "account_groups" << "account_groups";
        QTest::newRow("accounts") << "accounts" << "accounts";
        QTest::newRow("products?active=1") << "products?active=1" << "products";
        QTest::newRow("bom_items") << "bom_items" << "bom_items";
        QTest::newRow("challan_items") << "challan_items" << "challan_items";
        QTest::newRow("settings/communications/update") << "settings/communications/update" << "update";
    }
    void endpointToTable()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, table);
        QCOMPARE(ApiService::mapEndpointToTable(endpoint), table);
    }

    void getAccountsFromSeededDatabase()
    {
        TestEnv env;
        const QVariantMap r = ApiService().getApi(QStringLiteral("users")).result();
        QCOMPARE(r.value("status").toInt(), 200);
        QCOMPARE(r.value("data").toList().size(), 1);
    }
};

QTEST_MAIN(TestApiService)
#include "tst_api_service.moc"

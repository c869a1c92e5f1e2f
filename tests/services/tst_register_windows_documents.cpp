// The registers of documents, vouchers and accounts, read a window at a time, give what the
// whole register gave, searched alike.
#include "support/register_books.h"

#include <QtTest>

class TestRegisterWindowsDocuments : public QObject {
    Q_OBJECT

private slots:
    void windowsAreTheWholeRegisterSearched_data()
    {
        RegisterBooks::addWindowsSearchedRows({"sales", "purchases", "pos history", "returns", "quotations", "orders", "challans", "vouchers", "accounts"});
    }
    void windowsAreTheWholeRegisterSearched() { RegisterBooks::windowsSearched(); }
    // Every register is in this program or in tst_register_windows_stock.
    void everyRegisterIsCovered()
    {
        QStringList covered{"sales", "purchases", "pos history", "returns", "quotations", "orders", "challans", "vouchers",
                            "accounts", "weighbridge", "brokerage", "adjustments", "transfers", "batches", "advances",
                            "work orders", "job works", "processings", "products"};
        covered.sort();
        QCOMPARE(RegisterBooks::registers().keys(), covered);
    }
};

QTEST_MAIN(TestRegisterWindowsDocuments)
#include "tst_register_windows_documents.moc"

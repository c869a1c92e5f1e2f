// The registers of stock, manufacturing, mandi and products, read a window
// at a time, give what the whole register gave, searched alike.
#include "support/register_books.h"

#include <QtTest>

class TestRegisterWindowsStock : public QObject {
    Q_OBJECT

private slots:
    void windowsAreTheWholeRegisterSearched_data()
    {
        RegisterBooks::addWindowsSearchedRows({"weighbridge", "brokerage", "adjustments", "transfers", "batches", "advances", "work orders", "job works", "processings", "products"});
    }
    void windowsAreTheWholeRegisterSearched() { RegisterBooks::windowsSearched(); }
};

QTEST_MAIN(TestRegisterWindowsStock)
#include "tst_register_windows_stock.moc"

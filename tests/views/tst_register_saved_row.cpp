// A document saved from a register's New button is the register's current
// row once the register reads its rows again, whichever row the keys were on
// before: the keys that act on "the current row" act on it.
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "views/accounting/vouchers_screen.h"
#include "views/purchases/purchases_screen.h"
#include "views/sales/quotations_list_screen.h"
#include "views/sales/sales_screen.h"
#include "widgets/register_frame.h"

#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <functional>

namespace {
qint64 insertBill(TestEnv& env, const char* type, const QString& no)
{
    return env.insert("transactions", {{"type", type}, {"is_pos", 0}, {"invoice_no", no}, {"date", "2026-01-05"},
                                       {"total_amount", 100.0}, {"amount_paid", 0.0}, {"payment_method", "Credit"}});
}

qint64 insertQuotation(TestEnv& env, const QString& no)
{
    return env.insert("quotations", {{"quotation_no", no}, {"date", "2026-01-05"}, {"sub_total", 100.0},
                                     {"total_amount", 100.0}, {"status", "Draft"}});
}

qint64 insertVoucher(TestEnv& env, const QString& no)
{
    return env.insert("vouchers", {{"type", "Receipt"}, {"ref_no", no}, {"date", "2026-01-05"}, {"narration", no}});
}

// A register as the screen under test builds it, and how its documents are made.
struct Register {
    std::function<QWidget*(ScreenStage&)> open;
    std::function<qint64(TestEnv&, const QString& no)> insert;
};

RegisterFrame* frameOf(QWidget* screen)
{
    return screen->findChild<RegisterFrame*>();
}

qint64 currentId(RegisterFrame* frame)
{
    const QModelIndex at = frame->table()->currentIndex();
    return at.isValid() ? frame->rows().shownRow(at.row()).value("id").toLongLong() : 0;
}
} // namespace

Q_DECLARE_METATYPE(Register)

class TestRegisterSavedRow : public QObject {
    Q_OBJECT
private slots:
    void newDocumentIsCurrent_data()
    {
        QTest::addColumn<Register>("reg");
        QTest::newRow("sales") << Register{[](ScreenStage& s) -> QWidget* { return s.push<SalesScreen>(); },
                                           [](TestEnv& env, const QString& no) { return insertBill(env, "Sale", no); }};
        QTest::newRow("purchases") << Register{
            [](ScreenStage& s) -> QWidget* { return s.push<PurchasesScreen>(); },
            [](TestEnv& env, const QString& no) { return insertBill(env, "Purchase", no); }};
        QTest::newRow("quotations") << Register{[](ScreenStage& s) -> QWidget* { return s.push<QuotationsListScreen>(); },
                                                &insertQuotation};
        QTest::newRow("vouchers") << Register{[](ScreenStage& s) -> QWidget* { return s.push<VouchersScreen>(); },
                                              &insertVoucher};
    }
    void newDocumentIsCurrent()
    {
        QFETCH(Register, reg);
        TestEnv env;
        const qint64 first = reg.insert(env, QStringLiteral("DOC-A"));
        reg.insert(env, QStringLiteral("DOC-B"));
        ScreenStage stage;
        QWidget* screen = reg.open(stage);
        RegisterFrame* frame = frameOf(screen);
        QVERIFY(frame);
        QTRY_VERIFY(!frame->isLoading());
        QTRY_COMPARE(frame->rows().shownCount(), 2);
        // The keys on the first document (a payment taken on it, say).
        const qsizetype firstAt = frame->rows().shownIndexOf(QStringLiteral("id"), first);
        QVERIFY(firstAt >= 0);
        frame->table()->setCurrentIndex(frame->model()->index(int(firstAt), 0));
        QCOMPARE(currentId(frame), first);
        QPushButton* newButton = nullptr;
        for (QPushButton* b : screen->findChildren<QPushButton*>()) {
            if (b->property("registerNewButton").toBool())
                newButton = b;
        }
        QVERIFY(newButton);
        newButton->click();
        QTRY_COMPARE(stage.nav->count(), 3);
        // The form saves a new document and closes as every form does after a save.
        const qint64 made = reg.insert(env, QStringLiteral("DOC-C"));
        stage.nav->pop(Navigator::savedResult(made));
        QTRY_COMPARE(frame->rows().shownCount(), 3);
        QTRY_VERIFY(!frame->isLoading());
        QCOMPARE(currentId(frame), made);
    }
};

QTEST_MAIN(TestRegisterSavedRow)
#include "tst_register_saved_row.moc"

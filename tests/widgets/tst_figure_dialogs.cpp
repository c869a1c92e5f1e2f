#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/keyboard_nav.h"
#include "views/admin/communications_screen.h"
#include "views/pos/pos_register_screen.h"
#include "views/purchases/purchases_screen.h"
#include "views/sales/sales_screen.h"
#include "widgets/register_frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <functional>

// Every dialog or form that is there for a figure and opens with one filled
// in, met as a clerk meets it: the keys typed go wherever the focus is, and
// Enter acts. The figure typed is the one recorded, never the one shown.

namespace {

// What an opened dialog recorded (null while nothing is).
using Recorded = std::function<QVariant()>;
// Opens the dialog or form; answers how to read what it recorded.
using Opener = std::function<Recorded(TestEnv&, ScreenStage&)>;

QVariant firstValue(TestEnv& env, const QString& sql)
{
    const Rows rows = env.query(sql);
    return rows.isEmpty() ? QVariant() : rows.first().constBegin().value();
}

// A bill of ₹400 with nothing paid: 400.00 is the figure the dialog shows.
qint64 unpaidBill(TestEnv& env, const QString& type, const QString& partyType)
{
    const qint64 party = env.insert("accounts", {{"name", "Ramesh Traders"}, {"type", partyType}, {"current_balance", 400.0}});
    return env.insert("transactions", {{"type", type}, {"account_id", party}, {"invoice_no", "N-1"}, {"date", "2026-01-05"},
                                       {"total_amount", 400.0}, {"amount_paid", 0.0}, {"payment_method", "Credit"}});
}

template <typename Screen>
Screen* openRegister(ScreenStage& stage)
{
    auto* screen = stage.push<Screen>();
    [&] { QTRY_VERIFY(!screen->frame()->isLoading()); }();
    screen->frame()->table()->setFocus(Qt::TabFocusReason);
    return screen;
}

// The payment voucher's amount on the party's side.
Recorded voucherAmount(TestEnv& env, const char* type)
{
    const QString sql = QStringLiteral("SELECT e.amount FROM voucher_entries e JOIN vouchers v ON v.id = e.voucher_id "
                                       "WHERE v.type = '%1'").arg(QLatin1String(type));
    return [&env, sql] { return firstValue(env, sql); };
}

const QHash<QString, Opener>& openers()
{
    static const QHash<QString, Opener> o{
        {"receive payment",
         [](TestEnv& env, ScreenStage& stage) {
             const qint64 id = unpaidBill(env, "Sale", "Customer");
             auto* screen = openRegister<SalesScreen>(stage);
             screen->showPaymentDialog(screen->frame()->rows().shown().at(rowOf(screen, id)));
             return voucherAmount(env, "Receipt");
         }},
        {"record payment",
         [](TestEnv& env, ScreenStage& stage) {
             const qint64 id = unpaidBill(env, "Purchase", "Supplier");
             auto* screen = openRegister<PurchasesScreen>(stage);
             screen->showPaymentDialog(screen->frame()->rows().shown().at(rowOf(screen, id)));
             return voucherAmount(env, "Payment");
         }},
        {"wallet recharge",
         [](TestEnv&, ScreenStage& stage) {
             auto proceeded = std::make_shared<QVariant>();
             auto* page = new QWidget;
             stage.nav->push(page);
             (new RechargeSheet([proceeded](double amount) { *proceeded = amount; }, page))->open();
             return Recorded([proceeded] { return *proceeded; });
         }},
        {"opening cash of the register",
         [](TestEnv& env, ScreenStage& stage) {
             auto* screen = stage.push<PosRegisterScreen>();
             [&] { QTRY_VERIFY(!screen->isLoading()); }();
             [&] { QTRY_VERIFY(screen->openingCashField()->isVisible()); }();
             return Recorded([&env] { return firstValue(env, "SELECT opening_cash_balance FROM pos_registers"); });
         }},
    };
    return o;
}

} // namespace

class TestFigureDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }

    // Opens, "200" by keys on whatever holds the focus, Enter: 200 is recorded.
    void typedFigureIsRecorded_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("shown");
        const QSize wide(1280, 800);
        QTest::newRow("receive payment") << "receive payment" << wide << "400.00";
        QTest::newRow("record payment") << "record payment" << wide << "400.00";
        QTest::newRow("wallet recharge") << "wallet recharge" << wide << "500";
        // A narrow window shows it as a sheet, whose first stop is the amount itself.
        QTest::newRow("wallet recharge as a sheet") << "wallet recharge" << QSize(420, 800) << "500";
        QTest::newRow("opening cash of the register") << "opening cash of the register" << wide << "0";
    }
    void typedFigureIsRecorded()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, window);
        QFETCH(QString, shown);
        TestEnv env;
        ScreenStage stage(ScreenStage::BlankBase, window);
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        const Recorded recorded = openers().value(dialog)(env, stage);
        QVERIFY(!QTest::currentTestFailed());
        settle();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        auto* entry = qobject_cast<QLineEdit*>(focus);
        const QString selected = entry ? entry->selectedText() : QString();
        QTest::keyClicks(focus, QStringLiteral("200"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(recorded(), QVariant(200.0));
        settle();
        QCOMPARE(recorded(), QVariant(200.0));
        // It opened in the figure shown, all of it selected: the keys replaced it.
        QCOMPARE(selected, shown);
    }
};

QTEST_MAIN(TestFigureDialogs)
#include "tst_figure_dialogs.moc"

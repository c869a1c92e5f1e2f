/*
 * Follows typed figures to their outcome in three ways: keyed into a form that is then saved,
 * handed as text to a service's check, and passed to the opening of a POS shift. For the forms,
 * fixture() writes the rows they need, openers() opens the form a data row names, type() fills the
 * entry, and a query run before and after the save shows what was stored. The data functions cross
 * a table of entries with a fixed set of spellings, so a new entry needs one line there and, for a
 * new form, an opener. Refusals may be read from the last notice, which is shared between tests
 * and therefore reset before each.
 */
#include "support/pick_list.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/accounting/cheque_form_screen.h"
#include "views/mandi/arhtiya_advance_form_screen.h"
#include "views/mandi/weighbridge_form_screen.h"
#include "views/masters/account_form_screen.h"
#include "views/masters/charge_form_screen.h"
#include "views/masters/godown_form_screen.h"
#include "views/purchases/purchase_form_screen.h"
#include "views/sales/sale_form_screen.h"
#include "services/bounds.h"
#include "services/inventory_service.h"
#include "services/mandi_service.h"
#include "services/manufacturing_service.h"
#include "services/pos_service.h"
#include "services/product_service.h"
#include "services/voucher_service.h"
#include "widgets/form_frame.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

// Every money and quantity entry of the forms, typed as a clerk types it and
// saved: digit grouping reads as the figure it groups, any other text that is
// not a number is refused with the field's message and nothing is written,
// and a blank keeps its meaning.

namespace {

// Types `text` over the entry as keys do (a blank clears it).
void type(QLineEdit* e, const QString& text)
{
    // Selecting everything lets one Backspace clear what the form had filled in. Without it
    // "75.25" typed into a cheque of 500 would join the old digits. An empty text stops after the
    // Backspace and leaves the entry blank.
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    for (const QChar c : text) {
        // QTest::keyClick takes a plain char, so characters within ASCII can go through it.
        if (c.unicode() < 128) {
            QTest::keyClick(e, c.toLatin1());
            continue;
        }
        // A key the test keyboard lacks (the rupee sign): its key press as the system sends it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        // sendEvent delivers the event before it returns and does not take ownership, so an event
        // on the stack is enough.
        QCoreApplication::sendEvent(e, &press);
    }
}

// What the form said after a refused save: the message under the field, else the notice.
QString refusalShown(QLineEdit* e)
{
    // Climbs from the entry to the nearest FormField around it, since the message belongs to the
    // field and not to the line edit.
    for (QWidget* w = e->parentWidget(); w; w = w->parentWidget()) {
        if (auto* f = qobject_cast<FormField*>(w)) {
            if (!f->errorText().isEmpty())
                return f->errorText();
            // The search ends at the nearest field even when it shows no message, so an outer
            // field's error is not taken for this entry's.
            break;
        }
    }
    // Relies on init() having reset the notice; otherwise a message from an earlier test could be
    // returned here.
    return Notice::last().text;
}

// Setting the index from code does not emit activated, which Qt keeps for a choice made by the
// user, so it is emitted by hand for a form that listens to it. The method is looked up by the
// item's data, not by its shown text.
void chooseMethod(QWidget* form, const QString& method)
{
    auto* c = form->findChild<QComboBox*>("paymentMethod");
    const int i = c->findData(method);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// An open form ready to take the figure: its screen and how it saves.
struct Opened {
    // The form and the save callable both refer to a live screen, so they can be used no longer
    // than the stage that shows it.
    QWidget* form = nullptr;
    std::function<void()> save;
};

// A form whose frame saves it, once loaded.
Opened framed(QWidget* form)
{
    FormFrame* frame = form->findChild<FormFrame*>();
    // QTRY_VERIFY leaves its function with a bare return, which a function returning Opened cannot
    // contain. The lambda gives it a void function to leave.
    [&] { QTRY_VERIFY(frame && !frame->isLoading()); }();
    return {form, [frame] { frame->requestSave(); }};
}

// A new bill of one line (2 x 50,000) for the party, paid in cash.
template <typename Screen>
Opened newBill(ScreenStage& stage, const QString& partyTitle, const QString& party, const char* save)
{
    // Purchase and sale differ in the screen type, the party picker's title and the save button's
    // name; the rest of the bill is filled in alike.
    auto* screen = stage.push<Screen>();
    // The picks below start after the screen's state has loaded. The wait sits in a lambda for the
    // same reason as in framed().
    [&] { QTRY_VERIFY(!screen->state().isLoading); }();
    QWidget* form = screen;
    [&] {
        QVERIFY(pick(form, form->findChild<PickBox*>("selectedAccountId"), partyTitle, party));
        QVERIFY(pick(form, form->findChildren<PickBox*>("selectProduct").at(0), "Select Product", "Basmati"));
    }();
    // Quantity and rate come after the product, so a figure that picking the product may fill in
    // cannot replace them. The bill then comes to 2 x 50000 = 100000, which equals the largest
    // payment typed, 1,00,000.
    type(form->findChildren<QLineEdit*>("qtyCtrl").at(0), "2");
    type(form->findChildren<QLineEdit*>("rateCtrl").at(0), "50000");
    chooseMethod(form, "Cash");
    // The bill is saved by clicking its own button, not through a FormFrame as in framed().
    auto* button = form->findChild<QPushButton*>(QString::fromLatin1(save));
    return {form, [button] { button->click(); }};
}

using Opener = std::function<Opened(ScreenStage&, TestEnv&)>;

// The form of the first row `sql` reads, saved by its frame.
template <typename Screen>
Opener editing(const char* sql)
{
    // The query runs when the opener is called, not when the table of openers is built, so
    // fixture() must have inserted the row by then; first() needs at least one. The SQL is kept as
    // a bare pointer, which suits string literals because they live for the whole program.
    return [sql](ScreenStage& s, TestEnv& env) { return framed(s.push<Screen>(env.query(sql).first())); };
}

// The keys are the form names in the first column of the entry table and must match it exactly. An
// unknown name would yield an empty std::function, and calling that throws.
const QHash<QString, Opener>& openers()
{
    static const QHash<QString, Opener> o{
        {"purchase",
         [](ScreenStage& s, TestEnv&) {
             return newBill<PurchaseFormScreen>(s, "Select Supplier", "Ramesh Traders", "saveBill");
         }},
        {"sale",
         [](ScreenStage& s, TestEnv&) {
             return newBill<SaleFormScreen>(s, "Select Customer", "Ramesh Traders", "saveInvoice");
         }},
        {"advance", editing<ArhtiyaAdvanceFormScreen>("SELECT * FROM farmer_advances")},
        {"slip", editing<WeighbridgeFormScreen>("SELECT * FROM weighbridge_slips")},
        {"account", editing<AccountFormScreen>("SELECT * FROM accounts WHERE name = 'Ramesh Traders'")},
        {"godown", editing<GodownFormScreen>("SELECT * FROM godowns WHERE name = 'North'")},
        {"charge", editing<ChargeFormScreen>("SELECT * FROM charges WHERE name = 'Hamali'")},
        {"cheque", editing<ChequeFormScreen>("SELECT * FROM cheques")},
    };
    return o;
}

// Inserts run from parent to child, because the later rows need the ids returned by the earlier
// ones. Advances, slips and cheques get one row each, so the queries on those tables need no WHERE
// clause.
void fixture(TestEnv& env)
{
    const qint64 debtors = env.insert("account_groups", {{"name", "Sundry Debtors"}, {"type", "Assets"}});
    const qint64 party = env.insert("accounts", {{"name", "Ramesh Traders"}, {"type", "Customer"}, {"phone", "98100"},
                                                 {"account_group_id", debtors}});
    // A GST rate of 0 keeps the bill at quantity times rate, with no tax to reckon in.
    const qint64 rice = env.insert("products", {{"name", "Basmati"}, {"unit", "Kg"}, {"default_gst_rate", 0.0},
                                                {"sale_price", 50.0}, {"is_active", 1}, {"product_type", "General"},
                                                {"tenant_id", 1}});
    // The stock is far above the 2 units a test sale takes.
    env.insert("inventory", {{"product_id", rice}, {"tenant_id", 1}, {"branch_id", 0}, {"quantity", 500000.0},
                             {"avg_cost", 40.0}});
    // The farmer's own account: an advance of the bills' party would be offered on the purchase.
    const qint64 farmer = env.insert("accounts", {{"name", "Kisan"}, {"type", "Supplier"}});
    env.insert("farmer_advances", {{"account_id", farmer}, {"advance_date", "2026-01-05"}, {"principal_amount", 700.0},
                                   {"interest_rate_monthly", 1.5}});
    // The weights leave room for either side to be retyped. A tare of 100000 still leaves a net of
    // 900000, and a gross of 75.25 leaves 35.25. A blank gross falls below the tare of 40, which
    // is the case refused for its net weight.
    env.insert("weighbridge_slips", {{"vehicle_no", "MH12"}, {"slip_no", "7"}, {"date", "2026-01-05"},
                                     {"gross_weight", 1000000.0}, {"tare_weight", 40.0}, {"net_weight", 999960.0}});
    env.insert("godowns", {{"name", "North"}, {"capacity_in_qtl", 10.0}, {"is_active", 1}});
    env.insert("charges", {{"name", "Hamali"}, {"type", "Addition"}, {"value_type", "Fixed_Amount"}, {"default_value", 20.0},
                           {"is_active", 1}});
    // The cheque hangs on the bills' party, and its amount of 500 is what must still be stored
    // after a refusal.
    env.insert("cheques", {{"account_id", party}, {"type", "Receivable"}, {"cheque_no", "000123"}, {"amount", 500.0},
                           {"issue_date", "2026-01-05"}, {"due_date", "2026-02-05"}});
}

} // namespace

class TestTypedFigures : public QObject {
    Q_OBJECT
private slots:
    void init() { Notice::resetLast(); }

    void typedFigureIsSavedOrRefused_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field"); // the entry's objectName
        QTest::addColumn<QString>("stored"); // SQL reading the saved figure
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("saved");
        QTest::addColumn<QString>("refusal"); // empty: saved as `saved`

        // Each entry with its own message for text that is not a number,
        // what "-50" and a blank mean on it (a number saved, or a refusal).
        struct Entry {
            const char* form;
            const char* field;
            // Either a full SELECT or a bare column name, which is later placed in the bill or
            // line query.
            const char* stored;
            const char* message;
            // The type held decides the outcome, and an invalid QVariant means that no such row is
            // made for the entry.
            QVariant minus50; // double: saved as; QString: refused with
            QVariant blank;
        };
        // The highest id is the bill just saved. Before the save the table has no bill, so the
        // same query returns no rows.
        const QString bill = "SELECT %1 FROM transactions ORDER BY id DESC LIMIT 1";
        const QString line = "SELECT %1 FROM transaction_items ORDER BY id DESC LIMIT 1";
        const QList<Entry> entries{
            // Money settled at save below zero is the bill services' own rule; left out here.
            {"purchase", "amountPaidController", "amount_paid", "Enter a valid amount", {}, 0.0},
            {"purchase", "qtyCtrl", "quantity", "Enter a valid quantity", {}, {}},
            {"purchase", "rateCtrl", "rate", "Enter a valid rate", {}, {}},
            {"sale", "amountReceivedController", "amount_paid", "Enter a valid amount", {}, 0.0},
            {"advance", "principalController", "SELECT principal_amount FROM farmer_advances", "Enter a valid amount",
             -50.0, QString("Required")},
            {"advance", "rateController", "SELECT interest_rate_monthly FROM farmer_advances", "Enter a valid rate",
             -50.0, QString("Req.")},
            {"slip", "grossController", "SELECT gross_weight FROM weighbridge_slips", "Enter a valid quantity",
             QString("Weight cannot be below 0"), QString("Net weight must be greater than 0")},
            {"slip", "tareController", "SELECT tare_weight FROM weighbridge_slips", "Enter a valid quantity",
             QString("Weight cannot be below 0"), 0.0},
            {"account", "openingBalanceController",
             "SELECT opening_balance FROM accounts WHERE name = 'Ramesh Traders'", "Enter a valid amount", -50.0, 0.0},
            {"account", "interestRateController", "SELECT interest_rate FROM accounts WHERE name = 'Ramesh Traders'",
             "Enter a valid rate", -50.0, 0.0},
            {"godown", "capacityController", "SELECT capacity_in_qtl FROM godowns WHERE name = 'North'",
             "Enter a valid amount", -50.0, 0.0},
            {"charge", "defaultValueController", "SELECT default_value FROM charges WHERE name = 'Hamali'",
             "Enter a valid amount", -50.0, 0.0},
            {"cheque", "amountController", "SELECT amount FROM cheques", "Enter a valid amount", -50.0,
             QString("Required")},
        };
        for (const Entry& e : entries) {
            QString stored = QString::fromLatin1(e.stored);
            // A bare column goes by the ending of the field's name. "qtyCtrl" ends in "Ctrl", so
            // "quantity" is read from transaction_items; "amountPaidController" does not, so
            // "amount_paid" is read from transactions.
            if (!stored.startsWith("SELECT"))
                stored = (QString::fromLatin1(e.field).endsWith("Ctrl") ? line : bill).arg(stored);
            const auto row = [&](const char* name, const QString& typed, const QVariant& outcome) {
                const QString tag = QString("%1 %2: \"%3\"").arg(e.form, e.field, QString::fromLatin1(name));
                // Asks for the type held and not whether it converts, since a string may convert
                // to a number too. -50.0 is a figure to be saved, while "Required" is a refusal.
                const bool refused = outcome.typeId() == QMetaType::QString;
                // The tag pairs the entry with the spelling, as in: purchase qtyCtrl: "5k". A
                // refused row carries 0.0 as its saved figure, which the test does not read.
                QTest::newRow(qPrintable(tag)) << QString(e.form) << QString(e.field) << stored << typed
                                               << (refused ? 0.0 : outcome.toDouble())
                                               << (refused ? outcome.toString() : QString());
            };
            const QString message = QString::fromLatin1(e.message);
            // Grouping by thousands and the Indian grouping by lakhs are both accepted: "1,00,000"
            // is 100000, just as "100,000" would be.
            row("10,000", "10,000", 10000.0);
            row("1,00,000", "1,00,000", 100000.0);
            // Spaces stand before the sign, after it and at the end, and the figure must still
            // come out as 1250.5.
            row("rupee sign and spaces", " ₹ 1,250.50 ", 1250.5);
            row("plain", "75.25", 75.25);
            // The letter O stands here in place of zeros, which looks right on screen but is no
            // number.
            row("5O,OOO", "5O,OOO", message);
            row("5k", "5k", message);
            // The last group has two digits instead of three, so the text must not be read as
            // 1000.
            row("badly grouped", "10,00", message);
            if (e.minus50.isValid())
                row("-50", "-50", e.minus50);
            if (e.blank.isValid())
                row("blank", "", e.blank);
        }
    }
    void typedFigureIsSavedOrRefused()
    {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(double, saved);
        QFETCH(QString, refusal);
        TestEnv env;
        fixture(env);
        // Read before the form opens. Edited records give the fixture's figure, and a new bill
        // gives no row, kept as an invalid QVariant.
        const Rows pre = env.query(stored);
        const QVariant before = pre.isEmpty() ? QVariant() : pre.first().first();
        ScreenStage stage;
        // The stage is declared after the environment, so its screens are destroyed while the
        // environment still exists.
        const Opened opened = openers().value(form)(stage, env);
        QVERIFY(opened.form);
        auto* entry = opened.form->findChild<QLineEdit*>(field);
        QVERIFY(entry);
        type(entry, typed);
        opened.save();
        if (refusal.isEmpty()) {
            // The save may finish later, so the test waits for the screen to return. If it never
            // does, the failure prints the last notice.
            QTRY_VERIFY2(stage.returned, qPrintable(Notice::last().text));
            const Rows after = env.query(stored);
            // One row shows that editing an advance, slip or cheque updated the record and did not
            // add a second.
            QCOMPARE(after.size(), 1);
            // QCOMPARE on doubles allows a tiny relative difference. For an expected 0.0, as a
            // blank payment gives, that allowance is nil.
            QCOMPARE(after.first().first().toDouble(), saved);
            return;
        }
        QTRY_COMPARE(refusalShown(entry), refusal);
        // The message may show before all pending work is done. Settling gives a late write or
        // return its chance to happen before the checks that neither did.
        settle();
        QVERIFY(!stage.returned);
        // Nothing was written: the stored figure is as before (no bill at all for a new one).
        const Rows after = env.query(stored);
        QCOMPARE(after.isEmpty() ? QVariant() : after.first().first(), before);
    }

    // The entries of the other forms, through the check each form's save
    // runs (the same check its service runs before writing).
    void entryCheck_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: taken
        // Unlike the form table above, both outcomes here are texts, because these checks return a
        // message and store nothing.
        struct Entry {
            const char* name;
            const char* message;
            QVariant minus50; // the refusal of "-50" (empty text: taken); none: not asked
            QVariant blank;
        };
        // QString() and {} differ here: the first is a valid QVariant holding empty text, so a row
        // is made and the figure must be taken; the second is invalid, so no row is made. Batch
        // quantity, for example, is asked about "-50" but not about a blank.
        const QList<Entry> entries{
            {"product sale price", "Enter a valid rate", QString(), QString()},
            {"product opening stock", "Enter a valid quantity", QString(), QString()},
            {"transfer or adjustment quantity", "Enter a valid quantity", QString("Must be > 0"), QString("Required")},
            {"batch quantity", "Enter a valid quantity", QString(), {}},
            {"work order target", "Invalid quantity", QString("Invalid quantity"), QString("Required")},
            {"brokerage amount", "Enter a valid amount", QString("Must be > 0"), QString("Required")},
            {"bardana bags", "Enter a valid quantity", {}, QString()},
            {"voucher debit", "Enter a valid amount", QString("Amounts cannot be negative."),
             QString("Please remove zero-value rows.")},
            {"salary", "Enter a valid amount", QString(), QString()},
        };
        for (const Entry& e : entries) {
            const auto row = [&](const char* name, const QString& typed, const QString& refusal) {
                // The empty braces passed for a taken figure become a null QString, which Qt
                // compares as equal to an empty one.
                QTest::newRow(qPrintable(QString("%1: \"%2\"").arg(e.name, name))) << QString(e.name) << typed << refusal;
            };
            const QString message = QString::fromLatin1(e.message);
            row("10,000", "10,000", {});
            row("1,00,000", "1,00,000", {});
            row("rupee sign and spaces", " ₹ 1,250 ", {});
            row("5O,OOO", "5O,OOO", message);
            row("5k", "5k", message);
            row("badly grouped", "1,0", message);
            if (e.minus50.isValid())
                row("-50", "-50", e.minus50.toString());
            if (e.blank.isValid())
                row("blank", "", e.blank.toString());
        }
    }
    void entryCheck()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        // The optional tells an unknown entry name from a figure that was taken. A check that
        // finds nothing wrong gives an empty text, which is still a value; nullopt means that no
        // branch matched the name.
        const auto check = [&entry](const QString& t) -> std::optional<QString> {
            // Starts from default entries and sets one field, so the answer depends on that field
            // alone among the typed texts.
            ProductService::ProductEntries product;
            if (entry == "product sale price") {
                product.salePrice = t;
                return ProductService::checkNumbers(product);
            }
            if (entry == "product opening stock") {
                product.openingStock = t;
                return ProductService::checkNumbers(product);
            }
            if (entry == "transfer or adjustment quantity")
                return InventoryService::quantityProblem(t);
            if (entry == "batch quantity")
                return Bounds::quantityText(t);
            if (entry == "work order target")
                return Manufacturing::targetProblem(t);
            if (entry == "brokerage amount")
                return Brokerage::checkAmount(t);
            if (entry == "bardana bags")
                return Bardana::bagsText(t);
            if (entry == "salary")
                return Bounds::amountText(t);
            if (entry == "voucher debit") {
                // Date and account are filled in so that neither is missing when the debit is
                // judged.
                VoucherService::VoucherEntry e;
                e.date = QDate(2026, 1, 5);
                VoucherService::VoucherLine l;
                l.accountId = 1;
                l.debit = t;
                e.lines = {l};
                return VoucherService::problemOf(e);
            }
            return std::nullopt;
        };
        const std::optional<QString> checked = check(typed);
        // Catches a name in the data table that has no branch above, before its result is read.
        QVERIFY(checked);
        const QString shown = *checked;
        // A lone voucher line is out of balance once its figure is taken.
        if (entry == "voucher debit" && refusal.isEmpty())
            QVERIFY2(!shown.startsWith("Enter a valid") && !shown.startsWith("Amounts"), qPrintable(shown));
        else
            QCOMPARE(shown, refusal);
    }

    // The POS shift's cash, through the service the register screen calls:
    // refused text writes no shift.
    void shiftCashIsReadOrRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // The sentinel works because no accepted row expects a negative balance.
        QTest::addColumn<double>("opening"); // -1: refused
        QTest::newRow("10,000") << "10,000" << 10000.0;
        QTest::newRow("1,00,000") << "1,00,000" << 100000.0;
        QTest::newRow("rupee sign") << "₹500" << 500.0;
        QTest::newRow("5O,OOO") << "5O,OOO" << -1.0;
        QTest::newRow("5k") << "5k" << -1.0;
    }
    void shiftCashIsReadOrRefused()
    {
        QFETCH(QString, typed);
        QFETCH(double, opening);
        TestEnv env;
        // The lambda keeps its own copy of the text, and the outcome is examined after the
        // database work is over.
        const Outcome o = env.db([typed](DatabaseHandle& db) {
            return PosService::openShift(db, 1, typed, QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        });
        // Queried whatever the outcome, because a refusal must also be shown to have left the
        // table empty.
        const Rows shifts = env.query("SELECT opening_cash_balance FROM pos_registers");
        if (opening < 0) {
            QCOMPARE(o.message, QString("Enter a valid amount"));
            QVERIFY(shifts.isEmpty());
        } else {
            QVERIFY2(o.isDone(), qPrintable(o.message));
            // The table starts empty, so one row means that the call opened exactly one shift.
            QCOMPARE(shifts.size(), 1);
            QCOMPARE(shifts.first().value("opening_cash_balance").toDouble(), opening);
        }
    }
};

QTEST_MAIN(TestTypedFigures)
#include "tst_typed_figures.moc"

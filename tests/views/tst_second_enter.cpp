// A clerk who presses Enter twice on a form's save button: both keys reach
// the window in one turn of the event loop, the second while the first one's
// save runs. One document is saved, nothing is left open over what the save
// leaves in front, and choosing from whatever is in front is safe.
#include "services/local_db_service.h"
#include "support/discard_question.h"
#include "support/pick_list.h"
#include "support/screen_stage.h"
#include "support/signed_in.h"
#include "support/slow_disk.h"
#include "support/test_env.h"
#include "support/test_shard.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "views/accounting/vouchers_screen.h"
#include "views/inventory/bom_list_screen.h"
#include "views/inventory/job_works_screen.h"
#include "views/inventory/transfers_screen.h"
#include "views/inventory/work_orders_screen.h"
#include "views/mandi/weighbridge_screen.h"
#include "views/masters/product_form_screen.h"
#include "views/masters/products_screen.h"
#include "views/pos/pos_terminal_screen.h"
#include "views/purchases/purchases_screen.h"
#include "views/sales/challans_screen.h"
#include "views/sales/orders_screen.h"
#include "views/sales/quotations_list_screen.h"
#include "views/sales/returns_screen.h"
#include "views/sales/sale_form_screen.h"
#include "views/sales/sales_screen.h"
#include "widgets/app_drawer.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

// How Enter is pressed on the save: twice, or held down with its repeats
// during the save and after it, or only after it.
enum class Held { No, Through, PastTheSave };

// Every form below saves for this party and these goods.
struct Books {
    qint64 party = 0;
    qint64 bank = 0;
    qint64 cash = 0;
    qint64 rice = 0;
    qint64 paddy = 0;
    qint64 north = 0;
    qint64 south = 0;
};

Books addBooks(TestEnv& env)
{
    Books b;
    b.party = env.insert("accounts", {{"name", "Ramesh Traders"}, {"type", "Customer"}, {"phone", "98100"}});
    b.bank = env.insert("accounts", {{"name", "HDFC"}, {"type", "Bank"}, {"current_balance", 3000.0}});
    b.cash = env.insert("accounts", {{"name", "Cash in Hand"}, {"type", "Cash"}, {"current_balance", 5000.0}});
    env.insert("accounts", {{"name", "Walk-in Customer"}, {"type", "Customer"}});
    b.rice = env.insert("products", {{"name", "Basmati"}, {"unit", "Kg"}, {"sale_price", 50.0}, {"default_gst_rate", 0.0},
                                     {"is_active", 1}, {"product_type", "General"}, {"tenant_id", 1}});
    b.paddy = env.insert("products", {{"name", "Paddy"}, {"unit", "Kg"}, {"sale_price", 20.0}, {"is_active", 1},
                                      {"product_type", "Raw_Crop"}, {"tenant_id", 1}});
    b.north = env.insert("godowns", {{"name", "North"}, {"capacity_in_qtl", 10.0}, {"is_active", 1}});
    b.south = env.insert("godowns", {{"name", "South"}, {"capacity_in_qtl", 10.0}, {"is_active", 1}});
    for (const qint64 branch : {qint64(0), b.north, b.south}) {
        for (const qint64 product : {b.rice, b.paddy})
            env.insert("inventory", {{"product_id", product}, {"tenant_id", 1}, {"branch_id", branch},
                                     {"quantity", 500.0}, {"avg_cost", 40.0}});
    }
    const qint64 bom = env.insert("boms", {{"tenant_id", 1}, {"name", "Rice from paddy"}, {"product_id", b.rice}});
    env.insert("bom_items", {{"tenant_id", 1}, {"bom_id", bom}, {"raw_material_product_id", b.paddy},
                             {"quantity_required", 1.5}});
    return b;
}

// Clicks `box` and chooses the row showing `name` in the list it opens.
bool pickIn(QWidget* any, QAbstractButton* box, const QString& name)
{
    if (!box)
        return false;
    box->click();
    SearchableListModal* list = visibleIn<SearchableListModal>(any);
    return list && chooseRow(list, name);
}

void type(QLineEdit* e, const QString& text)
{
    QVERIFY(e);
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
    QTest::keyClicks(e, text);
}

template <typename T>
T* named(const QWidget* in, const char* name)
{
    return in->findChild<T*>(QString::fromLatin1(name));
}

// A form filled so that its save is done, and how to tell the save has ended.
struct Filled {
    QPushButton* save = nullptr;
    // The save has ended, its answer is shown and what it leaves in front is loaded.
    std::function<bool()> ended;
    // The screens on the stack once it has, the blank one beneath them
    // counted: nothing more was opened.
    int screens = 1;
    // What the save itself leaves open in front (the till's receipt question).
    QString answer{};
};

using Fill = std::function<Filled(ScreenStage&, const Books&)>;

// The document forms: a party, one line of Basmati.
void fillDocument(QWidget* form)
{
    // Built once its masters are read.
    QTRY_VERIFY(named<PickBox>(form, "selectProduct"));
    QVERIFY(pickIn(form, named<PickBox>(form, "selectedAccountId"), "Ramesh Traders"));
    QVERIFY(pickIn(form, named<PickBox>(form, "selectProduct"), "Basmati"));
    type(named<QLineEdit>(form, "qtyCtrl"), "2");
    type(named<QLineEdit>(form, "rateCtrl"), "50");
}

// A master or stock form on its frame, once loaded.
void waitFramed(QWidget* form)
{
    QTRY_VERIFY(!form->findChild<FormFrame*>()->isLoading());
}

// A register pushed over the blank screen and loaded.
template <typename Register>
Register* registerOn(ScreenStage& stage)
{
    auto* reg = stage.push<Register>();
    [&] { QTRY_VERIFY(!reg->frame()->isLoading()); }();
    return reg;
}

// Once the save is over the register is in front again and loaded: the
// focus is back on what opened the form, where a stray Enter opens it again.
template <typename Register>
Filled endsOn(ScreenStage& stage, Register* reg)
{
    Filled f;
    f.ended = [&stage, reg] { return stage.nav->top() == reg && !reg->frame()->isLoading(); };
    f.screens = 2;
    return f;
}

// The form of a register's New button, pressed as the clerk presses it: the
// button has the focus, and has it again once the form closes.
template <typename Register>
QWidget* openedByNew(ScreenStage& stage, Register* reg, const char* newButton)
{
    auto* add = named<QPushButton>(reg, newButton);
    if (!add)
        return nullptr;
    add->setFocus(Qt::TabFocusReason);
    add->click();
    QWidget* top = stage.nav->top();
    return top != reg ? top : nullptr;
}

// A form opened from its register's New button, filled by `fill`, saved by `save`.
template <typename Register>
Fill fromRegister(const char* newButton, const char* save, std::function<void(QWidget*)> fill)
{
    return [=](ScreenStage& stage, const Books&) {
        auto* reg = registerOn<Register>(stage);
        QWidget* form = openedByNew(stage, reg, newButton);
        if (!form)
            return Filled{};
        fill(form);
        Filled f = endsOn(stage, reg);
        f.save = named<QPushButton>(form, save);
        return f;
    };
}

// A bill of `type` for the party, unpaid, on its register, whose Enter on
// the bill's row opens the payment dialog: the row's first action while the
// bill is owed. The register is in front again once the dialog has closed.
template <typename Register, typename Dialog>
Fill billPayment(const char* type)
{
    return [type](ScreenStage& stage, const Books& books) {
        const QString kind = QString::fromLatin1(type);
        const qint64 party = books.party;
        LocalDatabaseService::instance().run([kind, party](DatabaseHandle& db) {
            return db.insertRow("transactions",
                                {{"tenant_id", 1}, {"account_id", party}, {"type", kind}, {"date", "2026-01-05"},
                                 {"invoice_no", kind.left(3).toUpper() + QStringLiteral("-00001")},
                                 {"subtotal", 1000.0}, {"total_amount", 1000.0}, {"amount_paid", 0.0},
                                 {"payment_method", "Credit"}});
        }).waitForFinished();
        auto* reg = registerOn<Register>(stage);
        QPointer<Dialog> dialog;
        [&] {
            QTableView* table = reg->frame()->table();
            QCOMPARE(reg->frame()->rows().shown().size(), 1);
            table->setFocus(Qt::TabFocusReason);
            table->setCurrentIndex(table->model()->index(0, 0));
            QTest::keyClick(table, Qt::Key_Return);
            QTRY_VERIFY((dialog = visibleIn<Dialog>(reg)));
        }();
        if (!dialog)
            return Filled{};
        dialog->amountEdit()->setText(QStringLiteral("400"));
        Filled f = endsOn(stage, reg);
        f.ended = [dialog, ended = f.ended] { return (!dialog || !dialog->isVisible()) && ended(); };
        for (QPushButton* b : dialog->template findChildren<QPushButton*>()) {
            if (b->objectName() != QLatin1String("cancel") && !b->objectName().isEmpty() && b->isVisible())
                f.save = b;
        }
        return f;
    };
}

struct Case {
    const char* name;
    const char* count; // the documents saved
    Fill fill;
};

const QList<Case>& cases()
{
    static const QList<Case> all = {
        {"sale, from its register", "SELECT COUNT(*) FROM transactions WHERE type = 'Sale'",
         fromRegister<SalesScreen>("newSale", "saveInvoice", fillDocument)},
        {"purchase", "SELECT COUNT(*) FROM transactions WHERE type = 'Purchase'",
         fromRegister<PurchasesScreen>("newBill", "saveBill", fillDocument)},
        {"return", "SELECT COUNT(*) FROM transactions WHERE type LIKE '%Return'",
         fromRegister<ReturnsScreen>("newReturn", "saveNote", fillDocument)},
        {"quotation", "SELECT COUNT(*) FROM quotations",
         fromRegister<QuotationsListScreen>("newQuote", "saveQuotation", fillDocument)},
        {"order", "SELECT COUNT(*) FROM orders", fromRegister<OrdersScreen>("newOrder", "saveOrder", fillDocument)},
        {"challan", "SELECT COUNT(*) FROM challans",
         fromRegister<ChallansScreen>("newChallan", "saveChallan", fillDocument)},
        {"voucher", "SELECT COUNT(*) FROM vouchers",
         fromRegister<VouchersScreen>("newVoucher", "postVoucher", [](QWidget* form) {
             waitFramed(form);
             QVERIFY(pickIn(form, named<PickBox>(form, "ledgerAccount0"), "HDFC"));
             QVERIFY(pickIn(form, named<PickBox>(form, "ledgerAccount1"), "Cash in Hand"));
             type(named<QLineEdit>(form, "debit0"), "500");
             type(named<QLineEdit>(form, "credit1"), "500");
         })},
        {"pos checkout", "SELECT COUNT(*) FROM transactions",
         [](ScreenStage& stage, const Books&) {
             // The till stays in front with its receipt question, which a stray Enter would answer.
             auto* till = stage.push<PosTerminalScreen>();
             [&] {
                 QTRY_VERIFY(!till->state().isLoading);
                 till->addToCart(till->state().catalogue.products.row(0));
             }();
             Filled f{visibleIn<QPushButton>(till, "confirmPrint"), [till] {
                          return visibleIn<OverlayHost>(till, "orderCompleteDialog") != nullptr;
                      }};
             f.screens = 2;
             f.answer = QStringLiteral("orderCompleteDialog");
             return f;
         }},
        {"product", "SELECT COUNT(*) FROM products",
         fromRegister<ProductsScreen>("newProduct", "saveProduct", [](QWidget* form) {
             auto* product = qobject_cast<ProductFormScreen*>(form);
             QVERIFY(product);
             QTRY_VERIFY(!product->state().loading);
             type(named<QLineEdit>(form, "nameController"), "Sona Masoori");
             for (const auto& [box, text] : {std::pair{"selectedType", "Seed"}, std::pair{"selectedUnit", "Kg"}}) {
                 auto* c = named<QComboBox>(form, box);
                 QVERIFY(c);
                 c->setCurrentIndex(c->findText(QString::fromLatin1(text)));
                 emit c->activated(c->currentIndex());
             }
         })},
        {"transfer", "SELECT COUNT(*) FROM stock_transfers",
         fromRegister<TransfersScreen>("newTransfer", "recordTransfer", [](QWidget* form) {
             waitFramed(form);
             QTRY_VERIFY(named<QWidget>(form, "product_0"));
             QVERIFY(pickIn(form, named<PickBox>(form, "fromGodown"), "North"));
             QVERIFY(pickIn(form, named<PickBox>(form, "toGodown"), "South"));
             QVERIFY(pickIn(form, named<QAbstractButton>(form, "product_0"), "Basmati"));
             type(named<QLineEdit>(form, "qtyCtrl_0"), "3");
         })},
        {"bom", "SELECT COUNT(*) FROM boms",
         fromRegister<BomListScreen>("createBom", "saveBom", [](QWidget* form) {
             waitFramed(form);
             type(named<QLineEdit>(form, "nameController"), "Polished rice");
             QVERIFY(pickIn(form, named<PickBox>(form, "finishedGood"), "Basmati"));
             if (!named<QWidget>(form, "rawMaterial0"))
                 named<QPushButton>(form, "addItem")->click();
             QTRY_VERIFY(named<QWidget>(form, "rawMaterial0"));
             QVERIFY(pickIn(form, named<QAbstractButton>(form, "rawMaterial0"), "Paddy"));
             type(named<QLineEdit>(form, "qtyController0"), "2");
         })},
        {"work order", "SELECT COUNT(*) FROM manufacturing_work_orders",
         fromRegister<WorkOrdersScreen>("newOrder", "saveWorkOrder", [](QWidget* form) {
             waitFramed(form);
             QVERIFY(pickIn(form, named<PickBox>(form, "bomSelector"), "Rice from paddy"));
             type(named<QLineEdit>(form, "targetQtyController"), "10");
         })},
        {"job work", "SELECT COUNT(*) FROM job_work_orders",
         [](ScreenStage& stage, const Books&) {
             auto* works = registerOn<JobWorksScreen>(stage);
             SendGoodsSheet* sheet = nullptr;
             [&] {
                 // Its choices are read beside the register.
                 settle();
                 auto* send = named<QPushButton>(works, "sendGoods");
                 QVERIFY(send);
                 send->setFocus(Qt::TabFocusReason);
                 send->click();
                 QTRY_VERIFY((sheet = visibleIn<SendGoodsSheet>(works)));
                 QVERIFY(pickIn(works, named<QAbstractButton>(sheet, "vendorSelector"), "Ramesh Traders"));
                 QTRY_VERIFY(named<QAbstractButton>(sheet, "product0"));
                 QVERIFY(pickIn(works, named<QAbstractButton>(sheet, "product0"), "Paddy"));
                 type(named<QLineEdit>(sheet, "qty0"), "4");
                 type(named<QLineEdit>(sheet, "rate0"), "5");
             }();
             if (!sheet)
                 return Filled{};
             Filled f = endsOn(stage, works);
             f.ended = [works, ended = f.ended] { return ended() && !works->frame()->rows().shown().isEmpty(); };
             f.save = named<QPushButton>(sheet, "dispatchChallan");
             return f;
         }},
        {"receive payment", "SELECT COUNT(*) FROM vouchers", billPayment<SalesScreen, ReceiptDialog>("Sale")},
        {"record payment", "SELECT COUNT(*) FROM vouchers",
         billPayment<PurchasesScreen, SupplierPaymentDialog>("Purchase")},
        {"weighbridge slip", "SELECT COUNT(*) FROM weighbridge_slips",
         fromRegister<WeighbridgeScreen>("newSlip", "saveSlip", [](QWidget* form) {
             type(named<QLineEdit>(form, "vehicleController"), "MH12");
             type(named<QLineEdit>(form, "grossController"), "120");
             type(named<QLineEdit>(form, "tareController"), "20");
         })},
    };
    return all;
}

const Case* caseNamed(const QString& name)
{
    for (const Case& each : cases()) {
        if (QString::fromLatin1(each.name) == name)
            return &each;
    }
    return nullptr;
}

// Both keys (each press and release) posted to the window at once, as the
// window system hands them over: each goes to what has the focus when it is read.
void postTwice(QWidget* window, Qt::Key key)
{
    QWindow* handle = window->windowHandle();
    QVERIFY(handle);
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
}

// Enter held down, as X sends it: the press, then the repeats, the first of
// them unflagged (a release and a press at one moment), and the key let go.
class HeldEnter {
public:
    explicit HeldEnter(QWidget* window) : m_handle(window->windowHandle()) {}
    void press() { post(QEvent::KeyPress, false, m_moment += 500); }
    void repeat(int times)
    {
        for (int i = 0; i < times; ++i) {
            const bool flagged = m_repeats++ > 0;
            m_moment += 33;
            post(QEvent::KeyRelease, flagged, m_moment);
            post(QEvent::KeyPress, flagged, m_moment);
        }
    }
    void letGo() { post(QEvent::KeyRelease, false, m_moment += 40); }

private:
    void post(QEvent::Type type, bool repeat, quint64 at)
    {
        auto* key = new QKeyEvent(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
        key->setTimestamp(at);
        QCoreApplication::postEvent(m_handle, key);
    }
    QWindow* m_handle;
    quint64 m_moment = 1000;
    int m_repeats = 0;
};

// The database refuses every row written to `table`, as a full disk would.
void refuseInserts(TestEnv& env, const QString& table)
{
    env.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                 .arg(table));
}

int counted(TestEnv& env, const char* sql)
{
    return env.query(QString::fromLatin1(sql)).first().constBegin().value().toInt();
}

// The panels shown over the window, by name.
QStringList shownPanels(const QWidget* window)
{
    QStringList out;
    for (const OverlayHost* host : window->findChildren<OverlayHost*>()) {
        if (host->isVisible())
            out << host->objectName();
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Held)

class TestSecondEnter : public QObject {
    Q_OBJECT
    TestShard m_shard{"KESTRO_ENTER_SHARD", TestShard::FirstForLongRows};

private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }

    void init()
    {
        // The wait past a quarter of a minute runs beside the other rows, in a shard of its own.
        const bool longRow = qstrcmp(QTest::currentTestFunction(), "keysWaitAsLongAsTheSave") == 0;
        if (!m_shard.takesNextRow(longRow))
            QSKIP("Run by another shard");
    }

    void savesOnce_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Held>("held");
        for (int i = 0; i < cases().size(); ++i) {
            const char* name = cases().at(i).name;
            QTest::newRow(name) << i << Qt::Key_Return << Held::No;
            // Held down, Enter repeats through the save and after it, where
            // the focus is back on what opened the form (a register's New button).
            QTest::addRow("%s, Enter held down", name) << i << Qt::Key_Return << Held::Through;
            // The save ends before the first repeat: the repeats all come after it.
            QTest::addRow("%s, Enter held down past the save", name) << i << Qt::Key_Return << Held::PastTheSave;
        }
        // Space presses a button as Enter does.
        QTest::newRow("sale, space twice") << 0 << Qt::Key_Space << Held::No;
    }

    void savesOnce()
    {
        QFETCH(int, index);
        QFETCH(Qt::Key, key);
        QFETCH(Held, held);
        const Case& c = cases().at(index);
        TestEnv env;
        const Books books = addBooks(env);
        ScreenStage stage;
        QVERIFY(activated(stage.window));
        const Filled form = c.fill(stage, books);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(form.save);
        QVERIFY(form.save->isEnabled());
        QVERIFY(activated(stage.window));
        const int before = counted(env, c.count);

        form.save->setFocus(Qt::TabFocusReason);
        QVERIFY(form.save->hasFocus());
        HeldEnter enter(&stage.window);
        if (held == Held::No) {
            postTwice(&stage.window, key);
        } else {
            enter.press();
            if (held == Held::Through)
                enter.repeat(3);
        }
        QTRY_VERIFY_WITH_TIMEOUT(form.ended(), 10000);
        settle(8);
        if (held != Held::No) {
            // Still down after the save, whatever has the focus by now: the
            // repeats and the key let go at last reach nothing.
            enter.repeat(3);
            enter.letGo();
            settle(8);
        }

        QCOMPARE(counted(env, c.count), before + 1);
        // Whatever is in front is tried: a list left open is chosen from,
        // and the program lives on.
        QStringList left = shownPanels(&stage.window);
        if (auto* list = visibleIn<SearchableListModal>(&stage.window); list && !list->filteredItems().isEmpty()) {
            list->selectRow(0);
            settle();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        // Only what the save itself leaves there: no Enter after it answered that or opened more.
        QCOMPARE(left, form.answer.isEmpty() ? QStringList() : QStringList{form.answer});
        QCOMPARE(stage.nav->count(), form.screens);
        QCOMPARE(counted(env, c.count), before + 1);
    }

    // A save the database refuses leaves the form in front: the keys typed
    // meanwhile reach it, the focus is on its save button again (never on
    // the field after it), and the second Enter has saved nothing.
    void refusedSaveKeepsTheForm_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("stays"); // the panel that saved, open still
        QTest::newRow("sale") << "sale, from its register" << "transactions" << "";
        QTest::newRow("quotation") << "quotation" << "quotations" << "";
        QTest::newRow("voucher") << "voucher" << "vouchers" << "";
        QTest::newRow("transfer") << "transfer" << "stock_transfers" << "";
        QTest::newRow("bom") << "bom" << "boms" << "";
        // A dialog that greys its button while the database answers holds as a form does.
        QTest::newRow("receive payment") << "receive payment" << "vouchers" << "receiptDialog";
        QTest::newRow("record payment") << "record payment" << "vouchers" << "supplierPaymentDialog";
    }

    void refusedSaveKeepsTheForm()
    {
        QFETCH(QString, row);
        QFETCH(QString, table);
        QFETCH(QString, stays);
        const Case* c = caseNamed(row);
        QVERIFY(c);
        TestEnv env;
        const Books books = addBooks(env);
        refuseInserts(env, table);
        ScreenStage stage;
        QVERIFY(activated(stage.window));
        const Filled form = c->fill(stage, books);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(form.save);
        QVERIFY(activated(stage.window));
        QWidget* screen = stage.nav->top();
        const int before = counted(env, c->count);
        Notice::resetLast();
        form.save->setFocus(Qt::TabFocusReason);
        postTwice(&stage.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(Notice::last().text.contains(QStringLiteral("disk full")), 10000);
        settle(8);

        QCOMPARE(counted(env, c->count), before);
        QCOMPARE(shownPanels(&stage.window), stays.isEmpty() ? QStringList() : QStringList{stays});
        QCOMPARE(stage.nav->top(), screen);
        QVERIFY(form.save->isEnabled());
        QCOMPARE(QApplication::focusWidget(), form.save);
    }

    // A save held up by a slow disk: its form takes no click meanwhile, and a
    // way out waits for the save's end, then goes on without asking where the
    // save was done, and asks as ever where it was refused.
    void clickDuringASlowSave_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("refused");
        const QString sale = QStringLiteral("sale, from its register");
        const QString voucher = QStringLiteral("voucher");
        QTest::newRow("sale, back arrow, saved") << sale << "transactions" << "leadingButton" << false;
        QTest::newRow("sale, back arrow, refused") << sale << "transactions" << "leadingButton" << true;
        QTest::newRow("sale, date field, saved") << sale << "transactions" << "selectedDate" << false;
        QTest::newRow("sale, date field, refused") << sale << "transactions" << "selectedDate" << true;
        QTest::newRow("sale, product list, saved") << sale << "transactions" << "selectProduct" << false;
        QTest::newRow("sale, save button again") << sale << "transactions" << "saveInvoice" << false;
        // A form in the side menu's layout: a row of the menu is a way out.
        QTest::newRow("voucher, drawer row, saved") << voucher << "vouchers" << "drawerRow" << false;
        QTest::newRow("voucher, drawer row, refused") << voucher << "vouchers" << "drawerRow" << true;
        QTest::newRow("voucher, back arrow, saved") << voucher << "vouchers" << "leadingButton" << false;
        QTest::newRow("voucher, account list, refused") << voucher << "vouchers" << "ledgerAccount0" << true;
    }

    void clickDuringASlowSave()
    {
        QFETCH(QString, form);
        QFETCH(QString, table);
        QFETCH(QString, clicked);
        QFETCH(bool, refused);
        const Case* c = caseNamed(form);
        QVERIFY(c);
        TestEnv env;
        const Books books = addBooks(env);
        if (refused)
            refuseInserts(env, table);
        signInAsAdministrator(env);
        ScreenStage stage(ScreenStage::BlankBase, QSize(1400, 900));
        QVERIFY(activated(stage.window));
        const Filled filled = c->fill(stage, books);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(filled.save);
        QVERIFY(activated(stage.window));
        QPointer<QWidget> screen = stage.nav->top();
        const int beneath = stage.nav->count() - 1;
        QWidget* below = stage.nav->widget(beneath - 1);
        const char* count = c->count;
        const int before = counted(env, count);
        QWidget* target = nullptr;
        if (clicked == QLatin1String("drawerRow")) {
            // A row of the side menu other than the form's own, once the menu is built.
            settle();
            for (auto* row : stage.window.findChildren<QPushButton*>()) {
                const QString title = row->property("menuTitle").toString();
                if (!target && row->isVisible() && !title.isEmpty() && title != QLatin1String("Sales Invoice")
                    && title != QLatin1String("Dashboard"))
                    target = row;
            }
        } else {
            for (auto* w : screen->findChildren<QWidget*>(clicked)) {
                if (w->isVisible())
                    target = w;
            }
        }
        QVERIFY2(target, qPrintable(clicked));
        Notice::resetLast();

        SlowDisk disk;
        QTest::mouseClick(filled.save, Qt::LeftButton);
        spinWhileHeldUp();
        QVERIFY(HeldKeys::saveIn(screen));
        QTest::mouseClick(target, Qt::LeftButton);
        spinWhileHeldUp();
        // Nothing opened, nothing asked, nothing left while the save runs.
        QCOMPARE(shownPanels(&stage.window), QStringList());
        QCOMPARE(stage.nav->top(), screen.data());
        QVERIFY(HeldKeys::saveIn(screen));

        disk.open();
        if (refused)
            QTRY_VERIFY_WITH_TIMEOUT(Notice::last().text.contains(QStringLiteral("disk full")), 10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(screen.isNull(), 10000);
        settle(8);
        QCOMPARE(counted(env, count), before + (refused ? 0 : 1));
        const bool wayOut = clicked == QLatin1String("leadingButton") || clicked == QLatin1String("drawerRow");
        if (refused) {
            QCOMPARE(stage.nav->top(), screen.data());
            // A way out asks now, as it would have without the save.
            QCOMPARE(discardQuestion(&stage.window) != nullptr, wayOut);
            if (!wayOut) {
                QCOMPARE(shownPanels(&stage.window), QStringList());
                // The focus is back on the save button, where Enter tries again.
                QCOMPARE(QApplication::focusWidget(), filled.save);
            }
            return;
        }
        // Done: the way out goes on without a question; a click elsewhere was nobody's.
        QVERIFY(!discardQuestion(&stage.window));
        QCOMPARE(shownPanels(&stage.window), QStringList());
        if (clicked == QLatin1String("drawerRow")) {
            QVERIFY(stage.nav->top() != below);
            QCOMPARE(stage.nav->count(), beneath + 1);
        } else {
            QCOMPARE(stage.nav->top(), below);
            QCOMPARE(stage.nav->count(), beneath);
        }
        QCOMPARE(counted(env, count), before + 1);
    }

    // The hold lasts as long as the save, past any clock: a key typed during a
    // save slower than a quarter of a minute still waits, and the focus stays
    // on the form rather than moving on to its back arrow.
    void keysWaitAsLongAsTheSave()
    {
        TestEnv env;
        const Books books = addBooks(env);
        ScreenStage stage;
        QVERIFY(activated(stage.window));
        const Filled filled = caseNamed(QStringLiteral("sale, from its register"))->fill(stage, books);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(activated(stage.window));
        QPointer<QWidget> screen = stage.nav->top();
        SlowDisk disk;
        QTest::mouseClick(filled.save, Qt::LeftButton);
        spinWhileHeldUp();
        QPointer<SaveHold> hold = HeldKeys::saveIn(screen);
        QVERIFY(hold);
        QWidget* waitsOn = QApplication::focusWidget();
        QVERIFY(waitsOn && (waitsOn == screen || screen->isAncestorOf(waitsOn)));
        QWindow* handle = stage.window.windowHandle();
        QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier));
        // Wall time is the point here: longer than any limit a clock would set.
        QTest::qWait(16000);
        QVERIFY(hold);
        QCOMPARE(QApplication::focusWidget(), waitsOn);
        QCOMPARE(shownPanels(&stage.window), QStringList());

        disk.open();
        QTRY_VERIFY_WITH_TIMEOUT(screen.isNull(), 10000);
        settle(8);
        QVERIFY(!hold);
        QCOMPARE(counted(env, caseNamed(QStringLiteral("sale, from its register"))->count), 1);
    }

    // Whatever a form opens goes with it, however the form goes, and a
    // choice made there afterwards reaches nothing.
    void whatAFormOpensGoesWithIt_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("popped");
        QTest::newRow("product list, form popped") << false << true;
        QTest::newRow("product list, form deleted") << false << false;
        QTest::newRow("question, form popped") << true << true;
        QTest::newRow("question, form deleted") << true << false;
    }

    void whatAFormOpensGoesWithIt()
    {
        QFETCH(bool, question);
        QFETCH(bool, popped);
        TestEnv env;
        addBooks(env);
        ScreenStage stage;
        QPointer<SaleFormScreen> form = stage.push<SaleFormScreen>();
        QTRY_VERIFY(named<PickBox>(form, "selectProduct"));
        int answered = 0;
        QPointer<QDialog> opened;
        if (question) {
            opened = Dialogs::confirm(form, QStringLiteral("Remove line?"), QString(), QStringLiteral("Remove"), true,
                                      [&answered](bool) { ++answered; });
        } else {
            named<PickBox>(form, "selectProduct")->click();
            opened = visibleIn<OverlayHost>(form, QStringLiteral("searchableListDialog"));
        }
        QVERIFY(opened && opened->isVisible());
        // The list's own row, kept to choose from once the form is gone.
        QPointer<SearchableListModal> list = question ? nullptr : opened->findChild<SearchableListModal*>();

        if (popped) {
            QVERIFY(stage.nav->pop());
            // Gone at once, before the form itself is deleted.
            QVERIFY(!opened || !opened->isVisible());
        } else {
            delete form.data();
        }
        if (list && !list->filteredItems().isEmpty())
            list->selectRow(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        QTRY_VERIFY(form.isNull());
        QTRY_VERIFY(opened.isNull());
        QCOMPARE(shownPanels(&stage.window), QStringList());
        QCOMPARE(answered, 0);
    }
};

QTEST_MAIN(TestSecondEnter)
#include "tst_second_enter.moc"

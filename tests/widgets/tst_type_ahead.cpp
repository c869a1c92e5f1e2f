// A clerk who types ahead: the key that opens a screen, form or dialog and
// the keys after it reach the window in one turn of the event loop, before
// anything the opening reads has come back. What was typed lands, in order,
// in the field the opening gives the focus.
#include "services/admin/admin_access.h"
#include "services/async.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "views/accounting/cheques_screen.h"
#include "views/core/main_layout.h"
#include "views/masters/accounts_screen.h"
#include "views/pos/pos_register_screen.h"
#include "views/pos/pos_terminal_screen.h"
#include "views/purchases/purchases_screen.h"
#include "views/sales/sales_screen.h"
#include "views/shell/main_layout_helpers.h"
#include "widgets/app_drawer.h"
#include "widgets/register_frame.h"
#include "widgets/register_model.h"
#include "widgets/searchable_list_modal.h"

#include <QApplication>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QThread>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One step as typed: a key (its code, modifiers and the text it makes), a
// text an input method commits, or a click.
struct Key {
    enum Kind { Press, Committed, Click };
    int code = 0;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text;
    Kind kind = Press;
};

// The keys of a row, written as text: "⏎" is Enter, "↓" the down arrow,
// "☰" the menu key, "●" a click on what the opening names (Desk::clickAt);
// Devanagari comes from an input method, as its committed text; any other
// character is typed as it stands.
QList<Key> keysOf(const QString& typed)
{
    QList<Key> out;
    for (const QChar c : typed) {
        if (c == QChar(0x23CE))
            out.append({Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")});
        else if (c == QChar(0x2193))
            out.append({Qt::Key_Down, Qt::NoModifier, QString()});
        else if (c == QChar(0x2630))
            out.append({Qt::Key_Menu, Qt::NoModifier, QString()});
        else if (c == QChar(0x25CF))
            out.append({0, Qt::NoModifier, QString(), Key::Click});
        else if (c.unicode() >= 0x0900 && c.unicode() <= 0x097F)
            out.append({0, Qt::NoModifier, QString(c), Key::Committed});
        else if (c == u' ')
            out.append({Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")});
        else if (c.isLetter())
            out.append({Qt::Key_A + (c.toUpper().unicode() - u'A'), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier,
                        QString(c)});
        else
            out.append({c.unicode(), Qt::NoModifier, QString(c)});
    }
    return out;
}

// Posts every step to the window, as the window system hands them over: each
// key (press and release) goes to whatever holds the focus when it is read;
// an input method's text goes to the focus of its moment; a click lands on
// what `clickAt` names at its moment.
void post(QWidget* window, const QString& typed, const std::function<QWidget*()>& clickAt = {})
{
    QWindow* handle = window->windowHandle();
    QVERIFY(handle);
    for (const Key& k : keysOf(typed)) {
        switch (k.kind) {
        case Key::Press:
            QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyPress, k.code, k.mods, k.text));
            QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyRelease, k.code, k.mods, k.text));
            break;
        case Key::Committed:
            QMetaObject::invokeMethod(qApp, [text = k.text] {
                if (QObject* focus = QGuiApplication::focusObject()) {
                    QInputMethodEvent committed;
                    committed.setCommitString(text);
                    QCoreApplication::sendEvent(focus, &committed);
                }
            }, Qt::QueuedConnection);
            break;
        case Key::Click:
            QMetaObject::invokeMethod(qApp, [clickAt] {
                if (QWidget* at = clickAt ? clickAt() : nullptr)
                    QTest::mouseClick(at, Qt::LeftButton);
            }, Qt::QueuedConnection);
            break;
        }
    }
}

QVariant firstValue(TestEnv& env, const QString& sql)
{
    const Rows rows = env.query(sql);
    return rows.isEmpty() ? QVariant() : rows.first().constBegin().value();
}

QString figureOf(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? QString::number(v.toDouble(), 'f', 2) : QStringLiteral("nothing");
}

template <typename T>
T* shown(QWidget* window, const QString& name = QString())
{
    return visibleIn<T>(window, name);
}

// The root window, with the shell and its drawer or a register of its own.
struct Desk {
    RootWindow root{QSize(1366, 768)};
    // What a click among the typed keys lands on, found at its moment.
    std::function<QWidget*()> clickAt;

    bool ready()
    {
        root.window.activateWindow();
        return QTest::qWaitForWindowActive(&root.window);
    }

    // The drawer's row of `title` holding the focus, the shell settled.
    QWidget* drawerRow(const QString& title)
    {
        auto* shell = new MainLayout;
        root.nav->push(shell);
        settle();
        AppDrawer* drawer = shell->sidebar();
        QPushButton* row = drawer ? MainLayoutTest::drawerRow(drawer, title) : nullptr;
        if (row)
            row->setFocus(Qt::TabFocusReason);
        return row;
    }

    // The POS register pushed on a blank page, its shift read; `button` (its
    // Open Shift or Close Shift) holding the focus.
    QPushButton* posRegisterAt(const QString& button)
    {
        root.nav->push(new QWidget);
        auto* pos = new PosRegisterScreen;
        root.nav->push(pos);
        QPushButton* b = pos->findChild<QPushButton*>(button);
        if (!b || !QTest::qWaitFor([b] { return b->isVisible() && b->isEnabled(); }, 5000))
            return nullptr;
        settle();
        b->setFocus(Qt::TabFocusReason);
        return b;
    }

    // A register pushed on a blank page, its rows read.
    template <typename Screen>
    Screen* registerOf()
    {
        root.nav->push(new QWidget);
        auto* screen = new Screen;
        root.nav->push(screen);
        if (!QTest::qWaitFor([screen] { return !screen->frame()->isLoading(); }, 5000))
            return nullptr;
        settle();
        return screen;
    }
};

// The table of a register holding the focus at the row showing `name`.
bool focusRow(RegisterFrame* frame, const QString& name, int column = 0)
{
    const int row = rowShowing(frame, name, column);
    if (row < 0)
        return false;
    QTableView* table = frame->table();
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(frame->model()->index(row, 0));
    return table->hasFocus();
}

// A screen whose field holds the focus at once, while the screen's first
// read is still out on the database thread.
class TypingScreen : public QWidget {
public:
    TypingScreen()
    {
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("typedField"));
        field->setGeometry(20, 20, 200, 30);
        setFocusProxy(field);
        whenFinished(this, LocalDatabaseService::instance().run([](DatabaseHandle&) { return 0; }), [](QFuture<int>) {});
    }
    QLineEdit* field;
};

// The drawer's row of `title` where the window shows it.
QWidget* shownDrawerRow(Desk& desk, const QString& title)
{
    auto* drawer = visibleIn<AppDrawer>(&desk.root.window);
    return drawer ? MainLayoutTest::drawerRow(drawer, title) : nullptr;
}

QString kNotTaken()
{
    return QStringLiteral("Keys typed while the screen opened were not taken");
}

// Where the keys typed after the opening one land: read afresh on each try.
using Landed = std::function<QString()>;
// Gives the focus to what the opening key acts on; answers what to read.
using Opening = std::function<Landed(TestEnv&, Desk&, QString& typed)>;

QString textOf(QLineEdit* e)
{
    return e ? e->text() : QStringLiteral("no field");
}

QLineEdit* ledgerName(Desk& desk)
{
    QWidget* top = desk.root.nav->top();
    return top && top->inherits("AccountFormScreen") ? top->findChild<QLineEdit*>(QStringLiteral("nameController"))
                                                     : nullptr;
}

const QHash<QString, Opening>& openings()
{
    static const QHash<QString, Opening> o{
        {"pos opening cash",
         [](TestEnv& env, Desk& desk, QString&) -> Landed {
             if (!desk.drawerRow(QStringLiteral("POS Register")))
                 return {};
             return [&env] { return figureOf(firstValue(env, "SELECT opening_cash_balance FROM pos_registers")); };
         }},
        {"after open shift",
         [](TestEnv&, Desk& desk, QString&) -> Landed {
             if (!desk.drawerRow(QStringLiteral("POS Register")))
                 return {};
             return [&desk] {
                 auto* till = qobject_cast<PosTerminalScreen*>(desk.root.nav->top());
                 return till ? till->searchField()->text() : QStringLiteral("no till");
             };
         }},
        {"new party",
         [](TestEnv&, Desk& desk, QString&) -> Landed {
             auto* parties = desk.registerOf<AccountsScreen>();
             auto* add = parties ? parties->findChild<QPushButton*>(QStringLiteral("newParty")) : nullptr;
             if (!add)
                 return {};
             add->setFocus(Qt::TabFocusReason);
             return [&desk] { return textOf(ledgerName(desk)); };
         }},
        {"edit ledger",
         [](TestEnv& env, Desk& desk, QString&) -> Landed {
             env.insert("accounts", {{"name", "Sharma Traders"}, {"type", "Customer"}});
             auto* parties = desk.registerOf<AccountsScreen>();
             if (!parties || !focusRow(parties->frame(), QStringLiteral("Sharma Traders")))
                 return {};
             return [&desk] { return textOf(ledgerName(desk)); };
         }},
        {"new sale",
         [](TestEnv&, Desk& desk, QString&) -> Landed {
             auto* sales = desk.registerOf<SalesScreen>();
             auto* add = sales ? sales->findChild<QPushButton*>(QStringLiteral("newSale")) : nullptr;
             if (!add)
                 return {};
             add->setFocus(Qt::TabFocusReason);
             // The customer is the form's first field: a character opens its list and starts the search.
             return [&desk] {
                 auto* list = shown<SearchableListModal>(&desk.root.window);
                 return list ? textOf(list->findChild<QLineEdit*>(QStringLiteral("searchController")))
                             : QStringLiteral("no list");
             };
         }},
        {"receive payment",
         [](TestEnv& env, Desk& desk, QString& typed) -> Landed {
             const qint64 party = env.insert("accounts", {{"name", "Ramesh Traders"}, {"type", "Customer"},
                                                         {"current_balance", 400.0}});
             env.insert("transactions", {{"type", "Sale"}, {"account_id", party}, {"invoice_no", "N-1"},
                                         {"date", "2026-01-05"}, {"total_amount", 400.0}, {"amount_paid", 0.0},
                                         {"payment_method", "Credit"}});
             auto* sales = desk.registerOf<SalesScreen>();
             if (!sales || !focusRow(sales->frame(), QStringLiteral("Ramesh Traders"), 1))
                 return {};
             // The row's menu opens on its first action: down to "Receive Payment".
             QStringList actions;
             RegisterFrame* frame = sales->frame();
             const int row = frame->table()->currentIndex().row();
             for (int c = 0; c < frame->model()->columnCount(); ++c) {
                 for (const RegisterAction& a : frame->model()->cell(row, c).actions) {
                     if (!a.isVacant())
                         actions << (a.label.isEmpty() ? a.tooltip : a.label);
                 }
             }
             const qsizetype at = actions.indexOf(QStringLiteral("Receive Payment"));
             if (at < 0)
                 return {};
             typed.prepend(QString(QChar(0x2630)) + QString(at, QChar(0x2193)));
             return [&env] {
                 return figureOf(firstValue(env, "SELECT e.amount FROM voucher_entries e JOIN vouchers v "
                                                 "ON v.id = e.voucher_id WHERE v.type = 'Receipt'"));
             };
         }},
        {"register from the drawer",
         [](TestEnv& env, Desk& desk, QString&) -> Landed {
             for (const char* name : {"Anand Stores", "Bharat Agencies", "Chandra Mills", "Deepak Oils"})
                 env.insert("accounts", {{"name", name}, {"type", "Customer"}});
             if (!desk.drawerRow(QStringLiteral("Parties & Ledgers")))
                 return {};
             return [&desk] {
                 auto* parties = qobject_cast<AccountsScreen*>(desk.root.nav->top());
                 if (!parties)
                     return QStringLiteral("no register");
                 QTableView* table = parties->frame()->table();
                 if (QApplication::focusWidget() != table)
                     return QStringLiteral("focus elsewhere");
                 // The name cell reads "initial|name".
                 return cellText(parties->frame(), table->currentIndex().row(), 0).section(u'|', -1);
             };
         }},
        {"open shift by its button",
         [](TestEnv&, Desk& desk, QString&) -> Landed {
             if (!desk.posRegisterAt(QStringLiteral("openShift")))
                 return {};
             return [&desk] {
                 auto* till = qobject_cast<PosTerminalScreen*>(desk.root.nav->top());
                 return till ? till->searchField()->text() : QStringLiteral("no till");
             };
         }},
        {"close shift by its button",
         [](TestEnv& env, Desk& desk, QString&) -> Landed {
             env.insert("pos_registers", {{"tenant_id", Preferences::currentTenantId()},
                                          {"opened_at", "2026-01-05T09:00:00.000"},
                                          {"opening_cash_balance", 200.0}, {"status", "Open"}});
             if (!desk.posRegisterAt(QStringLiteral("closeShiftEndDay")))
                 return {};
             return [&env] {
                 return figureOf(firstValue(env, "SELECT opening_cash_balance FROM pos_registers WHERE status = 'Open' "
                                                 "ORDER BY id DESC LIMIT 1"));
             };
         }},
        {"sales, then a click on purchases",
         [](TestEnv& env, Desk& desk, QString&) -> Landed {
             const qint64 supplier = env.insert("accounts", {{"name", "Mehta Agro"}, {"type", "Supplier"}});
             for (const char* no : {"PUR-1", "PUR-2", "PUR-3"})
                 env.insert("transactions", {{"type", "Purchase"}, {"account_id", supplier}, {"invoice_no", no},
                                             {"date", "2026-01-05"}, {"total_amount", 500.0}, {"amount_paid", 0.0},
                                             {"payment_method", "Credit"}});
             if (!desk.drawerRow(QStringLiteral("Sales (Bikri)")))
                 return {};
             desk.clickAt = [&desk] { return shownDrawerRow(desk, QStringLiteral("Purchases (Kharid)")); };
             return [&desk] {
                 auto* purchases = qobject_cast<PurchasesScreen*>(desk.root.nav->top());
                 if (!purchases || purchases->frame()->isLoading())
                     return QStringLiteral("no purchases register");
                 auto* dialog = shown<OverlayHost>(&desk.root.window);
                 return (dialog ? dialog->objectName() : QStringLiteral("no dialog")) + QStringLiteral(" | ")
                        + Notice::last().text;
             };
         }},
        {"clear cheque among many ledgers",
         [](TestEnv& env, Desk& desk, QString&) -> Landed {
             // Ten thousand other ledgers: the banks the dialog reads before it opens take a while.
             env.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                      "INSERT INTO accounts (name, type) SELECT 'Ledger ' || i, 'Customer' FROM n");
             env.insert("accounts", {{"name", "Union Bank"}, {"type", "Bank"}});
             const qint64 party = env.insert("accounts", {{"name", "Kapoor & Co"}, {"type", "Customer"}});
             for (const char* no : {"C-101", "C-102"})
                 env.insert("cheques", {{"account_id", party}, {"type", "Receivable"}, {"cheque_no", no},
                                        {"amount", 1500.0}, {"due_date", "2026-02-01"}});
             auto* cheques = desk.registerOf<ChequesScreen>();
             if (!cheques || !focusRow(cheques->frame(), QStringLiteral("C-101"), 1))
                 return {};
             return [&env, &desk] {
                 QStringList statuses;
                 for (const Row& r : env.query("SELECT COALESCE(status, 'Pending') AS s FROM cheques ORDER BY cheque_no"))
                     statuses << r.value(QStringLiteral("s")).toString();
                 QWidget* top = desk.root.nav->top();
                 return statuses.join(u'/') + QStringLiteral(" | ") + (top ? top->objectName() : QStringLiteral("nothing"));
             };
         }},
        {"a field that waits for its read",
         [](TestEnv&, Desk& desk, QString&) -> Landed {
             auto* base = new QWidget;
             auto* open = new QPushButton(QStringLiteral("Open"), base);
             open->setObjectName(QStringLiteral("openTyping"));
             open->setGeometry(20, 20, 120, 30);
             QObject::connect(open, &QPushButton::clicked, base, [&desk] { desk.root.nav->push(new TypingScreen); });
             desk.root.nav->push(base);
             open->setFocus(Qt::TabFocusReason);
             return [&desk] {
                 auto* typing = dynamic_cast<TypingScreen*>(desk.root.nav->top());
                 return typing ? typing->field->text() : QStringLiteral("no screen");
             };
         }},
        {"new sale on a busy book",
         [](TestEnv& env, Desk& desk, QString& typed) -> Landed {
             const Landed list = openings().value(QStringLiteral("new sale"))(env, desk, typed);
             if (!list)
                 return {};
             // The form's reads queue behind this one, which outlasts any hold: as a cold book of
             // hundreds of thousands of ledgers keeps a form from opening for seconds.
             LocalDatabaseService::instance().run([](DatabaseHandle&) {
                 QThread::msleep(4500);
                 return 0;
             });
             return [list] { return Notice::last().text + QStringLiteral(" | ") + list(); };
         }},
    };
    return o;
}

// A screen whose load never answers: an entry, and a watcher on a future
// that never finishes.
class StalledScreen : public QWidget {
public:
    StalledScreen()
    {
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("stalledField"));
        field->setGeometry(20, 20, 200, 30);
        m_never.reportStarted();
        (new QFutureWatcher<int>(this))->setFuture(m_never.future());
    }
    ~StalledScreen() override
    {
        m_never.reportFinished();
    }
    QLineEdit* field;

private:
    QFutureInterface<int> m_never;
};

// A screen whose one load answers when the test says so.
class GatedScreen : public QWidget {
public:
    GatedScreen()
    {
        field = new QLineEdit(this);
        field->setGeometry(20, 20, 200, 30);
        m_load.reportStarted();
        (new QFutureWatcher<int>(this))->setFuture(m_load.future());
    }
    ~GatedScreen() override { open(); }
    void open()
    {
        if (!m_load.isFinished())
            m_load.reportFinished();
    }
    QLineEdit* field;

private:
    QFutureInterface<int> m_load;
};

} // namespace

class TestTypeAhead : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }
    void init()
    {
        AdminAccess::rememberAdministrator(true);
        Notice::resetLast();
    }
    void cleanup() { settle(); }

    // The opening key is the first of the typed ones; the rest follow at once.
    void typedKeysLand_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("lands");
        QTest::newRow("POS opening cash, Enter after the figure") << "pos opening cash" << "⏎500⏎" << "500.00";
        QTest::newRow("New Party's name") << "new party" << "⏎Quick Typist" << "Quick Typist";
        // The stored name is shown before the keys reach it; they follow it.
        QTest::newRow("Edit Ledger's name") << "edit ledger" << "⏎ & Sons" << "Sharma Traders & Sons";
        QTest::newRow("New Sale's first field") << "new sale" << "⏎Ram" << "Ram";
        QTest::newRow("Receive Payment from the row's menu") << "receive payment" << "⏎250⏎" << "250.00";
        // Down twice in the register's table: its first row, then the next.
        QTest::newRow("a register opened from the drawer") << "register from the drawer" << "⏎↓↓" << "Bharat Agencies";
        // Open Shift goes on to the till's button; Enter there opens the till at its search.
        QTest::newRow("after Open Shift") << "after open shift" << "⏎500⏎⏎milk" << "milk";
        // The shift's own buttons: Open Shift goes on to the till, whose search takes the rest; Close
        // Shift asks, Enter closes it, and the register opens again with the cash typed.
        QTest::newRow("Open Shift by its button") << "open shift by its button" << "⏎⏎milk" << "milk";
        QTest::newRow("Close Shift by its button") << "close shift by its button" << "⏎⏎300⏎" << "300.00";
        // Down and Enter were for the sales register: the click on the drawer's Purchases leaves them
        // untaken (the register not ready yet), and no purchase opens.
        QTest::newRow("a click during an opening")
            << "sales, then a click on purchases" << "⏎↓⏎●" << "no dialog | " + kNotTaken();
        // Clear Cheque reads the banks before its dialog shows: down to the first bank, Enter clears.
        QTest::newRow("a row menu whose dialog reads first")
            << "clear cheque among many ledgers" << "☰↓⏎↓⏎" << "Cleared/Pending | chequesScreen";
        QTest::newRow("an input method's text among the keys") << "a field that waits for its read" << "⏎aनb" << "aनb";
        QTest::newRow("a hold that gives up") << "new sale on a busy book" << "⏎Gupta" << kNotTaken() + " | no list";
    }
    void typedKeysLand()
    {
        QFETCH(QString, opening);
        QFETCH(QString, typed);
        QFETCH(QString, lands);
        TestEnv env;
        auto desk = std::make_unique<Desk>();
        QVERIFY(desk->ready());
        const Landed landed = openings().value(opening)(env, *desk, typed);
        QVERIFY(landed);
        post(&desk->root.window, typed, desk->clickAt);
        QTRY_COMPARE_WITH_TIMEOUT(landed(), lands, 8000);
        settle();
        QCOMPARE(landed(), lands);
    }

    // No key is stuck: while a load never answers, what is typed in the
    // screen's field waits a few seconds at most, then lands there in order.
    void keysWaitingOnAStalledLoadGoOn()
    {
        Desk desk;
        QVERIFY(desk.ready());
        desk.root.nav->push(new QWidget);
        auto* stalled = new StalledScreen;
        desk.root.nav->push(stalled);
        stalled->field->setFocus(Qt::TabFocusReason);
        post(&desk.root.window, QStringLiteral("ab"));
        settle();
        QCOMPARE(stalled->field->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(stalled->field->text(), QStringLiteral("ab"), 8000);
    }

    // Keys keep coming, one every millisecond or so, while the screen's load
    // answers, rolled over as a fast hand strikes them (each struck before the
    // ones before it are let go): the key read as the screen turns ready lands
    // after the held ones, in the field, like every key before and after it.
    void keysStillComingAsTheScreenTurnsReadyAllLand()
    {
        Desk desk;
        QVERIFY(desk.ready());
        desk.root.nav->push(new QWidget);
        auto* screen = new GatedScreen;
        desk.root.nav->push(screen);
        QWindow* handle = desk.root.window.windowHandle();
        QVERIFY(handle);
        QString typed;
        for (int i = 0; i < 120; ++i) {
            const QChar c(u'a' + i % 26);
            typed += c;
            QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, c));
            QCoreApplication::processEvents();
            QThread::usleep(500);
            if (i == 20)
                screen->open();
        }
        for (const QChar c : std::as_const(typed))
            QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + (c.unicode() - u'a'), Qt::NoModifier, c));
        QTRY_COMPARE_WITH_TIMEOUT(screen->field->text(), typed, 8000);
    }

    // Keys held for a screen that closes before it is ready were for it:
    // they never reach the field beneath, which has the focus again.
    void keysOfAScreenClosedMeanwhileReachNothing()
    {
        Desk desk;
        QVERIFY(desk.ready());
        auto* base = new QWidget;
        auto* beneath = new QLineEdit(base);
        beneath->setGeometry(20, 20, 200, 30);
        desk.root.nav->push(base);
        beneath->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(beneath));
        desk.root.nav->push(new StalledScreen);
        post(&desk.root.window, QStringLiteral("xy"));
        QCoreApplication::processEvents();
        QVERIFY(desk.root.nav->pop());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(beneath));
        QTest::qWait(4000);
        QCOMPARE(beneath->text(), QString());
    }
};

QTEST_MAIN(TestTypeAhead)
#include "tst_type_ahead.moc"

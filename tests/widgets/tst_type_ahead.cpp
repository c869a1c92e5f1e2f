// A clerk who types ahead: the key that opens a screen, form or dialog and
// the keys after it reach the window in one turn of the event loop, before
// anything the opening reads has come back. What was typed lands, in order,
// in the field the opening gives the focus.
#include "services/admin/admin_access.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/keyboard_nav.h"
#include "views/core/main_layout.h"
#include "views/masters/accounts_screen.h"
#include "views/pos/pos_terminal_screen.h"
#include "views/sales/sales_screen.h"
#include "views/shell/main_layout_helpers.h"
#include "widgets/app_drawer.h"
#include "widgets/register_frame.h"
#include "widgets/register_model.h"
#include "widgets/searchable_list_modal.h"

#include <QApplication>
#include <QFutureInterface>
#include <QFutureWatcher>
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

// One key as typed: its code, modifiers and the text it makes.
struct Key {
    int code;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text;
};

// The keys of a row, written as text: "⏎" is Enter, "↓" the down arrow,
// "☰" the menu key; any other character is typed as it stands.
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

// Posts every key (press and release) to the window, as the window system
// hands them over: each goes to whatever holds the focus when it is read.
void post(QWidget* window, const QString& typed)
{
    QWindow* handle = window->windowHandle();
    QVERIFY(handle);
    for (const Key& k : keysOf(typed)) {
        QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyPress, k.code, k.mods, k.text));
        QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyRelease, k.code, k.mods, k.text));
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
    void init() { AdminAccess::rememberAdministrator(true); }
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
        post(&desk->root.window, typed);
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
        QTest::qWait(300);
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

/*
 * Drives the accounts register through its widgets and checks the cells, notices and database rows
 * that result. Tests that need a screen first put their rows in a TestEnv database, then push an
 * AccountsScreen on a ScreenStage and wait for its frame to finish loading before they touch a
 * row. The search and balance slots need neither: they call the row filter and the static text
 * functions directly, once for each data row. Deleting runs from the row's button through the
 * confirm dialog to a notice, and both the table and the database are checked afterwards.
 */
#include "ui/navigator.h"
#include "services/api_service.h"
#include "support/account_oracle.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/masters/account_form_screen.h"
#include "views/masters/accounts_screen.h"
#include "widgets/register_frame.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "services/master_deletes.h"
#include "support/register_cells.h"

namespace {

// Finds the dialog by its object name. Callers ask right after the click without waiting, so the
// click has to return with the dialog already up.
QDialog* openDialog(QWidget* w)
{
    return visibleIn<QDialog>(w, QStringLiteral("confirmDialog"));
}

// Gives the table row whose text holds the given name, or -1 when there is none, which the delete
// test relies on. A part such as "kisan" is enough. Row numbers shift with filters and deletes, so
// ask again after each change instead of keeping an old number.
int rowOf(RegisterFrame* t, const QString& name)
{
    return rowShowing(t, name);
}

// A register with a clean slate of three accounts.
struct Seeded {
    // Built before the constructor body runs, so the body can already insert through it. Tests
    // declare Seeded ahead of the ScreenStage; locals are destroyed in reverse order, so the stage
    // goes first while this database still exists.
    TestEnv env;
    qint64 ramesh, kisan, bank;
    Seeded()
    {
        // The row counts in the tests are exact (three accounts here, five with two more), so the
        // table has to start empty.
        env.exec(QStringLiteral("DELETE FROM accounts"));
        // The capitals here and the small letters of the next account let searches prove that case
        // is ignored. Both phones start with 98, but only this one holds 9876.
        ramesh = env.insert("accounts", {{"name", "RAMESH Traders"}, {"type", "Customer"}, {"account_group_id", 11},
                                         {"phone", "9876543210"}, {"current_balance", 1234.5}});
        // A negative amount together with "Cr" shows that sign and side are independent: the cell
        // keeps the minus and still names the side.
        kisan = env.insert("accounts", {{"name", "kisan seeds"}, {"type", "Supplier"}, {"account_group_id", 19},
                                        {"phone", "9812345678"}, {"current_balance", -250.0}, {"current_balance_type", "Cr"}});
        // Has neither phone nor balance, and no ledger or sale refers to it, so it is the account
        // the delete test removes.
        bank = env.insert("accounts", {{"name", "State Bank"}, {"type", "Bank"}, {"account_group_id", 12}});
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once for each of its rows.
class TestAccountsScreen : public QObject {
    Q_OBJECT
private slots:
    // The last notice outlives a single test. Without the reset, a text left by an earlier test
    // could satisfy a wait on Notice::last() before the action under test has finished.
    void init() { Notice::resetLast(); }

    // The expected names follow the order of the loaded rows. "Unnamed" stands for the row without
    // a name, which can only be told apart by its tag.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty shows all") << "" << QStringList{"RAMESH Traders", "kisan seeds", "State Bank", "Unnamed"};
        QTest::newRow("lower finds capitals") << "ramesh" << QStringList{"RAMESH Traders"};
        QTest::newRow("capitals find lower") << "KISAN" << QStringList{"kisan seeds"};
        QTest::newRow("inside the name") << "bank" << QStringList{"State Bank"};
        // The phone is matched as a piece of text: 98123 is the start of 9812345678 and does not
        // occur in 9876543210.
        QTest::newRow("digits find phones") << "98123" << QStringList{"kisan seeds"};
        QTest::newRow("shared digits") << "98" << QStringList{"RAMESH Traders", "kisan seeds"};
        // The query is not trimmed. "ramesh " matches because a blank follows the word in "RAMESH
        // Traders", while "bank " finds nothing because "State Bank" ends right there.
        QTest::newRow("trailing blank is kept") << "ramesh " << QStringList{"RAMESH Traders"};
        QTest::newRow("trailing blank after a word end") << "bank " << QStringList{};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    // Runs the same query over two kinds of storage, a list of maps and a compact table, and
    // expects the same names in the same order. A change to the searched columns has to hold for
    // both.
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        // The null phone and the missing name are deliberate: the filter has to pass over both
        // without dropping the row from an empty search.
        const Rows loaded = {{{"name", "RAMESH Traders"}, {"phone", "9876543210"}},
                             {{"name", "kisan seeds"}, {"phone", "9812345678"}},
                             {{"name", "State Bank"}, {"phone", QVariant()}},
                             {{"phone", "1234"}, {"tag", "Unnamed"}}};
        // This form is handed a function that supplies the texts to search for each row; the
        // compact form below is given column names instead.
        RegisterRows rows(&AccountOracle::searchedTexts);
        rows.setLoaded(loaded);
        rows.filter(query);
        QStringList names;
        for (const Row& r : rows.shown())
            names << (r.contains("name") ? r.value("name").toString() : r.value("tag").toString());
        QCOMPARE(names, found);
        // The register's compact rows, searched in the same columns, find the same.
        RowTable table(QStringList{"name", "phone", "tag"});
        // In a table each row has a value for every column, so the missing name becomes a null
        // value here. That is why the names are read back below with isNull() and not with
        // contains().
        for (const Row& r : loaded)
            table.append({r.value("name"), r.value("phone"), r.value("tag")});
        RegisterRows compact;
        compact.setSearchedColumns(AccountOracle::searchedColumns());
        compact.setLoaded(table);
        compact.filter(query);
        QStringList compactNames;
        for (qsizetype i = 0; i < compact.shownCount(); ++i) {
            const Row r = compact.shownRow(i);
            compactNames << (r.value("name").isNull() ? r.value("tag").toString() : r.value("name").toString());
        }
        QCOMPARE(compactNames, found);
    }

    // The amount gets two decimals and no digit grouping, with the sign after the currency mark.
    // The side is shown as stored and falls back to "Dr" when absent or null. Only the exact text
    // "Dr" is emerald, so "dr" comes out red.
    void balance_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QColor>("color");
        QTest::newRow("two decimals") << QVariantMap{{"current_balance", 1234.5}} << "₹1234.50" << "Dr" << Brand::emerald;
        QTest::newRow("negative keeps sign") << QVariantMap{{"current_balance", -250}, {"current_balance_type", "Dr"}} << "₹-250.00" << "Dr" << Brand::emerald;
        QTest::newRow("other side text is red") << QVariantMap{{"current_balance", 1}, {"current_balance_type", "dr"}} << "₹1.00" << "dr" << Brand::red;
        QTest::newRow("Cr side") << QVariantMap{{"current_balance", 10.0}, {"current_balance_type", "Cr"}} << "₹10.00" << "Cr" << Brand::red;
        QTest::newRow("absent") << QVariantMap{} << "₹0.00" << "Dr" << Brand::emerald;
        // Text that does not read as a number counts as zero, so "abc" gives ₹0.00 and not the raw
        // text.
        QTest::newRow("not a number") << QVariantMap{{"current_balance", "abc"}, {"current_balance_type", QVariant()}} << "₹0.00" << "Dr" << Brand::emerald;
    }
    // QTEST compares each result with the named column of the current data row, so the column
    // names must match those in balance_data.
    void balance()
    {
        QFETCH(QVariantMap, row);
        QTEST(AccountsScreen::balanceText(row), "amount");
        QTEST(AccountsScreen::sideText(row), "side");
        QTEST(AccountsScreen::sideColor(row), "color");
    }

    void emptyRegisterSaysSo()
    {
        TestEnv env;
        env.exec(QStringLiteral("DELETE FROM accounts"));
        ScreenStage stage(ScreenStage::Alone);
        AccountsScreen* s = stage.push<AccountsScreen>();
        // Loading finishes through the event loop, which QTRY_VERIFY keeps turning while it waits.
        // A plain check here could read the register before its rows arrive.
        QTRY_VERIFY(!s->frame()->isLoading());
        auto* empty = s->findChild<QLabel*>(QStringLiteral("emptyText"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No accounts found."));
    }

    // Cells are compared as text with a bar between their parts, such as the initial and the name,
    // or the amount and the side.
    void tableShowsTheCells()
    {
        Seeded db;
        // An empty name and a missing one are different cases. This row shows only the initial
        // "A", while the next one, with no name at all, shows "A|Unknown".
        db.env.insert("accounts", {{"name", ""}, {"type", "Other"}, {"account_group_id", 11}});
        // Inserted last, so it has the highest id and lands in row 0; the row with the empty name
        // follows in row 1.
        db.env.insert("accounts", {{"type", "Other"}, {"account_group_id", 11}, {"phone", ""}});
        ScreenStage stage(ScreenStage::Alone);
        AccountsScreen* s = stage.push<AccountsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        RegisterFrame* t = s->frame();
        QVERIFY(t->table()->isVisible());
        QTRY_COMPARE(t->model()->rowCount(), 5);
        // Highest id first, as loaded.
        QCOMPARE(cellText(t, 0, 0), QStringLiteral("A|Unknown"));
        QCOMPARE(cellText(t, 1, 0), QStringLiteral("A"));
        // This account was stored without a phone, and the cell shows a dash in its place.
        QCOMPARE(cellText(t, 1, 2), QStringLiteral("-"));
        const int ramesh = rowOf(t, QStringLiteral("RAMESH"));
        QCOMPARE(cellText(t, ramesh, 0), QStringLiteral("R|RAMESH Traders"));
        QCOMPARE(cellText(t, ramesh, 1), QStringLiteral("Customer"));
        QCOMPARE(cellText(t, ramesh, 2), QStringLiteral("📞 9876543210"));
        QCOMPARE(cellText(t, ramesh, 3), QStringLiteral("₹1234.50|Dr"));
        const int kisan = rowOf(t, QStringLiteral("kisan"));
        // The initial is a capital although the name is stored in small letters; the name itself
        // is left as it is.
        QCOMPARE(cellText(t, kisan, 0), QStringLiteral("K|kisan seeds"));
        QCOMPARE(cellText(t, kisan, 3), QStringLiteral("₹-250.00|Cr"));
    }

    void searchFieldFiltersAndReloadShowsAll()
    {
        Seeded db;
        ScreenStage stage(ScreenStage::Alone);
        AccountsScreen* s = stage.push<AccountsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        RegisterFrame* t = s->frame();
        auto* search = s->findChild<QLineEdit*>(QStringLiteral("searchController"));
        // 9876 occurs only in the phone 9876543210, so three rows become one. The "x" typed later
        // makes it 9876x, which matches nothing and brings up the empty text.
        QTest::keyClicks(search, QStringLiteral("9876"));
        QTRY_COMPARE(t->model()->rowCount(), 1);
        QVERIFY(cellText(t, 0, 0).contains(QStringLiteral("RAMESH")));
        QTest::keyClicks(search, QStringLiteral("x"));
        QTRY_COMPARE(s->findChild<QLabel*>(QStringLiteral("emptyText"))->isVisible(), true);

        // A return from the form reloads and shows every row, whatever the search holds.
        s->navigateToForm();
        QVERIFY(qobject_cast<AccountFormScreen*>(stage.nav->top()));
        stage.nav->pop();
        QTRY_VERIFY(!s->frame()->isLoading());
        QTRY_COMPARE(t->model()->rowCount(), 3);
        QVERIFY(t->table()->isVisible());
        QCOMPARE(search->text(), QStringLiteral("9876x"));
        // Editing the text applies the filter again: 9876x becomes 9876, and the three rows shrink
        // back to one.
        search->backspace();
        QTRY_COMPARE(t->model()->rowCount(), 1);
    }

    // There are three ways into the form: the new button, a click on the row and the row's edit
    // button. The first opens it without an account, the other two with the id of the row that was
    // used.
    void rowAndButtonsOpenTheForm()
    {
        Seeded db;
        ScreenStage stage(ScreenStage::Alone);
        AccountsScreen* s = stage.push<AccountsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        RegisterFrame* t = s->frame();

        s->findChild<QPushButton*>(QStringLiteral("newParty"))->click();
        auto* fresh = qobject_cast<AccountFormScreen*>(stage.nav->top());
        QVERIFY(fresh);
        QVERIFY(!fresh->account());
        stage.nav->pop();
        // Coming back from the form starts a reload, so the row numbers can be looked up only once
        // it has finished.
        QTRY_VERIFY(!s->frame()->isLoading());

        const int kisan = rowOf(t, QStringLiteral("kisan"));
        clickCell(t, kisan, 1);
        QTRY_VERIFY(qobject_cast<AccountFormScreen*>(stage.nav->top()));
        auto* edit = qobject_cast<AccountFormScreen*>(stage.nav->top());
        QCOMPARE(edit->account()->value("id").toLongLong(), db.kisan);
        stage.nav->pop();
        QTRY_VERIFY(!s->frame()->isLoading());

        clickAction(t, rowOf(t, QStringLiteral("State Bank")), "editLedger");
        QTRY_VERIFY(qobject_cast<AccountFormScreen*>(stage.nav->top()));
        edit = qobject_cast<AccountFormScreen*>(stage.nav->top());
        QCOMPARE(edit->account()->value("id").toLongLong(), db.bank);
    }

    // Saves an account with an opening balance of 5000 Cr and checks that the register still reads
    // ₹0.00|Dr. The cell shows the current balance, and saving the opening balance does not change
    // that.
    void newAccountWithOpeningBalanceShowsZero()
    {
        TestEnv env;
        env.exec(QStringLiteral("DELETE FROM accounts"));
        AccountFormScreenState form;
        form.name = QStringLiteral("Opening Party");
        form.type = QStringLiteral("Customer");
        form.group.id = 11;
        form.openingBalance = QStringLiteral("5000");
        form.openingSide = QStringLiteral("Cr");
        // Sends the form state's row straight to the service without opening the form. The screen
        // is pushed only afterwards, so its first load already has the account.
        const QVariantMap saved = env.db([&](DatabaseHandle& h) {
            return ApiService::postApiOn(h, QStringLiteral("accounts"), form.buildRow(std::nullopt), std::nullopt);
        });
        QCOMPARE(saved.value("status").toInt(), 200);
        ScreenStage stage(ScreenStage::Alone);
        AccountsScreen* s = stage.push<AccountsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        RegisterFrame* t = s->frame();
        QTRY_COMPARE(t->model()->rowCount(), 1);
        QCOMPARE(cellText(t, 0, 3), QStringLiteral("₹0.00|Dr"));
    }

    // Goes through the dialog twice, first turning it down and then confirming, with the database
    // checked after each answer.
    void deleteAsksThenRemoves()
    {
        Seeded db;
        ScreenStage stage(ScreenStage::Alone);
        AccountsScreen* s = stage.push<AccountsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        RegisterFrame* t = s->frame();

        clickAction(t, rowOf(t, QStringLiteral("State Bank")), "deleteLedger");
        QDialog* d = openDialog(s);
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Delete Account?"));
        QCOMPARE(d->findChild<QLabel*>(QStringLiteral("dialogText"))->text(), QStringLiteral("Are you sure you want to delete this ledger?"));
        d->reject(); // closing it any other way answers no
        settle();
        QCOMPARE(db.env.query("SELECT id FROM accounts WHERE id = ?", {db.bank}).size(), 1);

        // The row is looked up again before the second attempt, and this time the dialog's own
        // button is pressed.
        clickAction(t, rowOf(t, QStringLiteral("State Bank")), "deleteLedger");
        openDialog(s)->findChild<QPushButton*>(QStringLiteral("delete"))->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Account deleted"));
        QCOMPARE(Notice::last().kind, NoticeKind::Success);
        QTRY_COMPARE(t->model()->rowCount(), 2);
        QVERIFY(!s->frame()->isLoading());
        QCOMPARE(rowOf(t, QStringLiteral("State Bank")), -1);
        QCOMPARE(db.env.query("SELECT id FROM accounts WHERE id = ?", {db.bank}).size(), 0);
    }

    // Each row names a table whose account_id can point at an account. One such row is enough to
    // block the delete.
    void deleteRefusedWhileReferenced_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("ledger line") << "ledgers";
        QTest::newRow("sale document") << "sales";
    }
    void deleteRefusedWhileReferenced()
    {
        QFETCH(QString, table);
        Seeded db;
        // The reference is stored before the delete is tried, and it points at RAMESH alone, so
        // the other two accounts stay free of transactions.
        db.env.insert(table, {{"account_id", db.ramesh}});
        ScreenStage stage(ScreenStage::Alone);
        AccountsScreen* s = stage.push<AccountsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        RegisterFrame* t = s->frame();
        clickAction(t, rowOf(t, QStringLiteral("RAMESH")), "deleteLedger");
        openDialog(s)->findChild<QPushButton*>(QStringLiteral("delete"))->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Cannot delete account with existing transactions."));
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        QCOMPARE(db.env.query("SELECT id FROM accounts WHERE id = ?", {db.ramesh}).size(), 1);
        // The refusal leaves the register whole: all three accounts are still listed.
        QTRY_COMPARE(t->model()->rowCount(), 3);
        // The other accounts are free to go.
        QVERIFY(db.env.db([&](DatabaseHandle& h) { return MasterDeletes::deleteAccount(h, db.kisan); }).isDone());
    }
};

// Supplies main() for this test program. The class is declared in a .cpp file, so the moc output
// has to be included after it.
QTEST_MAIN(TestAccountsScreen)
#include "tst_accounts_screen.moc"

/*
 * Tests the account form at two levels: the plain state object, which turns entered texts into a
 * row and into field errors, and the real screen running on a stage against a database. A screen
 * test pushes the form, waits until loading ends, drives the inputs by object name, and then reads
 * the outcome from the accounts table, Notice::last() and stage.returned. A save finishes later
 * through the event loop, so success is awaited with QTRY_VERIFY. A refusal cannot be awaited, so
 * those tests call settle() before comparing the row count with the one taken at the start.
 */
#include "ui/navigator.h"
#include "services/format.h"
#include "support/pick_list.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/masters/account_form_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

namespace {

// Tests null when no list is open. cityNeedsAStateAndFollowsIt relies on that to prove that a
// click opened nothing.
SearchableListModal* openPicker(QWidget* anyWidget)
{
    return visibleIn<SearchableListModal>(anyWidget);
}

// Opens a pick box and chooses the row of that name.
bool pick(QWidget* form, const QString& box, const QString& name)
{
    // A missing box or list gives false, so the QVERIFY around pick() fails instead of the test
    // running into a null pointer.
    auto* b = form->findChild<PickBox*>(box);
    if (!b)
        return false;
    // The list is looked up right after click() returns, so the box must open it without blocking
    // in an event loop of its own.
    b->click();
    SearchableListModal* m = openPicker(form);
    if (!m)
        return false;
    // The name goes into the search field first, so the row is chosen from the narrowed list.
    m->searchField()->setText(name);
    return chooseRow(m, name);
}

// Both the object name and the type T must match, otherwise findChild() gives null. Callers use
// the pointer at once, so the names passed here must stay in step with the object names set by the
// form.
template <typename T>
T* field(QWidget* form, const char* name)
{
    return form->findChild<T*>(QString::fromLatin1(name));
}

// Reads the message a user would see under an input. The label's object name is the input's name
// plus "Error", so "nameController" leads to "nameControllerError". A hidden label counts as no
// error even if it still holds an old text.
QString errorUnder(QWidget* form, const char* name)
{
    auto* l = form->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Error"));
    return l && !l->isHidden() ? l->text() : QString();
}

// Acts like a user picking an entry. The type must be one of the box's entries: for an unknown
// text findText() gives -1, which would clear the selection.
void chooseType(QWidget* form, const QString& type)
{
    auto* c = field<QComboBox>(form, "selectedType");
    const int i = c->findText(type);
    c->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // it is emitted by hand for code that listens to it.
    emit c->activated(i);
}

// Used as a before and after pair, so the tests do not depend on how many accounts a fresh
// environment holds.
qint64 accountCount(TestEnv& env)
{
    return env.query(QStringLiteral("SELECT COUNT(*) AS n FROM accounts")).first().value("n").toLongLong();
}

// The group must exist, because first() needs a row. Looking the id up by name keeps the tests
// free of fixed group ids.
qint64 groupId(TestEnv& env, const QString& name)
{
    return env.query(QStringLiteral("SELECT id FROM account_groups WHERE name = ?"), {name}).first().value("id").toLongLong();
}

} // namespace

class TestAccountForm : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and each data row, so a notice checked later
    // cannot be one left behind by an earlier test.
    void init() { Notice::resetLast(); }

    // ---- the saved row, without widgets

    void numbersReadLeniently_data()
    {
        // One entered text is put into both number fields, so a row gives the value expected for
        // the interest rate and the opening balance alike.
        QTest::addColumn<QString>("entered");
        QTest::addColumn<double>("stored");
        // The comma is dropped rather than ending the number: "1,250" is stored as 1250, not as 1.
        QTest::newRow("digit grouping") << "1,250" << 1250.0;
        // An empty field is stored as the number 0. The value comparison alone would not tell 0
        // from null, as both read as 0.0.
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("decimal") << "12.5" << 12.5;
        QTest::newRow("blanks around") << "  7 " << 7.0;
        QTest::newRow("negative") << "-40" << -40.0;
    }
    void numbersReadLeniently()
    {
        QFETCH(QString, entered);
        QFETCH(double, stored);
        AccountFormScreenState s;
        s.interestRate = entered;
        s.openingBalance = entered;
        // std::nullopt stands for a new account. For an edit the existing row is passed instead.
        const Row row = s.buildRow(std::nullopt);
        QCOMPARE(row.value("interest_rate").toDouble(), stored);
        QCOMPARE(row.value("opening_balance").toDouble(), stored);
    }

    void rowTrimsTextsAndLeavesBalanceAlone()
    {
        // Only some members are set. State, city and balance side stay untouched, to show what the
        // row holds for them by default.
        AccountFormScreenState s;
        s.name = QStringLiteral("  Ramesh Traders ");
        s.phone = QStringLiteral(" 98765 ");
        s.gstNo = QStringLiteral(" 27AAPFU0939F1ZV\t");
        s.address = QStringLiteral("  12 Market Yard\nNear Bus Stand  ");
        s.type = QStringLiteral("Customer");
        s.group.id = 4;
        const Row row = s.buildRow(std::nullopt);
        QCOMPARE(row.value("name").toString(), QStringLiteral("Ramesh Traders"));
        QCOMPARE(row.value("phone").toString(), QStringLiteral("98765"));
        QCOMPARE(row.value("gst_no").toString(), QStringLiteral("27AAPFU0939F1ZV"));
        // Only the ends are trimmed. The line break inside the address has to survive, since the
        // field takes several lines.
        QCOMPARE(row.value("address").toString(), QStringLiteral("12 Market Yard\nNear Bus Stand"));
        // value() on a missing key also gives a null variant, so contains() is needed to show that
        // the column is really sent, with null in it.
        QVERIFY(row.contains("state_id") && row.value("state_id").isNull());
        QVERIFY(row.contains("city_id") && row.value("city_id").isNull());
        QCOMPARE(row.value("opening_balance_type").toString(), QStringLiteral("Dr"));
        // A new account carries no id, and the live balance is left out altogether. If buildRow()
        // sent it, saving the form could write back an outdated balance.
        QVERIFY(!row.contains("id"));
        QVERIFY(!row.contains("current_balance"));
        QVERIFY(!row.contains("current_balance_type"));
        // Editing sends the row's own id.
        QCOMPARE(s.buildRow(Row{{"id", 9}}).value("id").toInt(), 9);
    }

    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("typeChosen");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("typeError");
        QTest::newRow("both missing") << "" << false << "Required" << "Required";
        // The name check looks for an empty text without trimming, so three blanks pass here,
        // while buildRow() trims the name when the row is built.
        QTest::newRow("blank name passes") << "   " << true << "" << "";
        QTest::newRow("no type") << "Ramesh" << false << "" << "Required";
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(bool, typeChosen);
        AccountFormScreenState s;
        s.name = name;
        if (typeChosen)
            s.type = QStringLiteral("Cash");
        // QTEST compares with the named column of the current data row, which is why the two error
        // columns are not fetched above.
        QTEST(s.nameError(), "nameError");
        QTEST(s.typeError(), "typeError");
    }

    void citiesFollowTheState()
    {
        // The ids mix numbers and text on purpose, and the rows stand in the order C, B, A.
        // Filtering for state 1 has to keep B and A in that order, so B comes first.
        const Rows all = {{{"id", 3}, {"state_id", 2}, {"name", "C"}},
                          {{"id", 2}, {"state_id", QStringLiteral("1")}, {"name", "B"}},
                          {{"id", 1}, {"state_id", 1}, {"name", "A"}}};
        AccountFormScreenState s;
        // City 3 belongs to state 2, so it must be dropped once the list is cut down to state 1.
        s.city.id = 3;
        s.city.name = QStringLiteral("C");
        s.keepCitiesOf(all, 1);
        QCOMPARE(s.cities.size(), 2); // ids compared by text: "1" and 1 are the same state
        QCOMPARE(s.cities.first().value("name").toString(), QStringLiteral("B"));
        QVERIFY(!s.city.isSet()); // the chosen city is not in the new state
        // City 1 does belong to state 1, so the same call now leaves the choice in place.
        s.city.id = 1;
        s.keepCitiesOf(all, 1);
        QVERIFY(s.city.isSet());
        s.state.id = 1;
        // Choosing another state hands back its id and empties the city and the city list at once,
        // before any cities of the new state are there. Otherwise a city of state 1 could be saved
        // together with state 2.
        QCOMPARE(s.chooseState(QVariant(qint64(2)), QStringLiteral("Two")).value(), qint64(2));
        QVERIFY(!s.city.isSet());
        QVERIFY(s.cities.isEmpty());
        // A text that is not a number cannot be an id, so the result is an unset choice even
        // though a name was given.
        QVERIFY(!AccountFormScreenState::choiceOf(QStringLiteral("x"), QStringLiteral("X")).isSet());
    }

    // ---- the form on screen

    void newAccountIsSavedAndShowsNoLiveBalance()
    {
        TestEnv env;
        // Declared after the environment and therefore destroyed before it, so the database
        // outlives the stage.
        ScreenStage stage;
        const qint64 before = accountCount(env);
        AccountFormScreen* form = stage.push<AccountFormScreen>();
        // The form loads its data through the event loop. Filling it in or opening a pick box
        // before loading ends would race with that.
        QTRY_VERIFY(!form->state().loading);
        QStringList titles;
        for (CustomAppBar* bar : form->findChildren<CustomAppBar*>())
            titles << bar->title();
        QVERIFY(titles.contains(QStringLiteral("New Ledger")));
        field<QLineEdit>(form, "nameController")->setText(QStringLiteral("  Ramesh Traders  "));
        chooseType(form, QStringLiteral("Supplier"));
        QVERIFY(pick(form, "selectedGroup", QStringLiteral("Sundry Creditors")));
        field<QLineEdit>(form, "phoneController")->setText(QStringLiteral(" 9876543210 "));
        field<QLineEdit>(form, "openingBalanceController")->setText(QStringLiteral("5000"));
        auto* side = field<QComboBox>(form, "openingBalanceType");
        // Index 1 is the credit side, as the saved "Cr" shows further down. activated() is emitted
        // by hand for the same reason as in chooseType().
        side->setCurrentIndex(1);
        emit side->activated(1);
        // Letters are no rate: refused at the field, nothing saved; a blank rate is 0.
        field<QLineEdit>(form, "interestRateController")->setText(QStringLiteral("abc"));
        QTest::mouseClick(field<QPushButton>(form, "saveLedger"), Qt::LeftButton);
        // The message is there as soon as the click returns, because the check runs before any
        // write is started.
        QCOMPARE(field<QLabel>(form, "interestRateControllerError")->text(), QStringLiteral("Enter a valid rate"));
        // Gives a save that was started wrongly the time to show up. Without this the count could
        // be compared too early and match by luck.
        settle();
        QVERIFY(!stage.returned);
        QCOMPARE(accountCount(env), before);
        field<QLineEdit>(form, "interestRateController")->setText(QString());
        QTest::mouseClick(field<QPushButton>(form, "saveLedger"), Qt::LeftButton);
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QStringLiteral("Account saved successfully!"));
        QCOMPARE(Notice::last().kind, NoticeKind::Success);
        QCOMPARE(accountCount(env), before + 1);
        const Row r = env.query(QStringLiteral("SELECT * FROM accounts ORDER BY id DESC LIMIT 1")).first();
        // The screen returns the id of the saved row, and the highest id in the table is the row
        // just inserted. value_or(0) turns a missing id into a failed comparison.
        QCOMPARE(Navigator::savedId(stage.result).value_or(0), r.value("id").toLongLong());
        QCOMPARE(r.value("name").toString(), QStringLiteral("Ramesh Traders"));
        QCOMPARE(r.value("type").toString(), QStringLiteral("Supplier"));
        QCOMPARE(r.value("account_group_id").toLongLong(), groupId(env, QStringLiteral("Sundry Creditors")));
        QCOMPARE(r.value("phone").toString(), QStringLiteral("9876543210"));
        // The opening balance goes into its own columns with the chosen side. The live balance
        // below stays 0 although 5000 was entered.
        QCOMPARE(r.value("opening_balance").toDouble(), 5000.0);
        QCOMPARE(r.value("opening_balance_type").toString(), QStringLiteral("Cr"));
        QCOMPARE(r.value("interest_rate").toDouble(), 0.0);
        QCOMPARE(r.value("current_balance").toDouble(), 0.0);
        QCOMPARE(r.value("current_balance_type").toString(), QStringLiteral("Cr")); // a supplier's side
        QVERIFY(r.value("state_id").isNull());
        QVERIFY(r.value("city_id").isNull());
    }

    // A supplier we owe 2360 made a customer owes nothing to us: the balance
    // turns to the debit side as -2360.
    void typeChangeKeepsWhatIsOwed()
    {
        TestEnv env;
        const qint64 id = env.insert("accounts", {{"name", "Kisan Mills"}, {"type", "Supplier"},
                                                  {"account_group_id", groupId(env, QStringLiteral("Sundry Creditors"))},
                                                  {"current_balance", 2360.0}});
        ScreenStage stage;
        // Passing a stored row opens the form for editing. It is read back from the table so that
        // it has every column, not just the four inserted.
        AccountFormScreen* form = stage.push<AccountFormScreen>(env.query("SELECT * FROM accounts WHERE id = ?", {id}).first());
        QTRY_VERIFY(!form->state().loading);
        chooseType(form, QStringLiteral("Customer"));
        form->saveAccount();
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QStringLiteral("Account saved successfully!"));
        const Row after = env.query("SELECT * FROM accounts WHERE id = ?", {id}).first();
        QCOMPARE(after.value("type").toString(), QStringLiteral("Customer"));
        // The sign has to turn together with the side: 2360 on the credit side is the same debt as
        // -2360 on the debit side. Changing only the side would make it 2360 owed to us.
        QCOMPARE(after.value("current_balance").toDouble(), -2360.0);
        QCOMPARE(after.value("current_balance_type").toString(), QStringLiteral("Dr"));
    }

    void checksRefuseBeforeWriting()
    {
        TestEnv env;
        ScreenStage stage;
        const qint64 before = accountCount(env);
        AccountFormScreen* form = stage.push<AccountFormScreen>();
        QTRY_VERIFY(!form->state().loading);
        // Nothing is filled in, and both messages appear after one attempt, so the first failed
        // check does not keep the second from being shown.
        form->saveAccount();
        QCOMPARE(errorUnder(form, "nameController"), QStringLiteral("Required"));
        QCOMPARE(errorUnder(form, "selectedType"), QStringLiteral("Required"));
        // Checks pass; the group is still missing.
        field<QLineEdit>(form, "nameController")->setText(QStringLiteral("   "));
        chooseType(form, QStringLiteral("Cash"));
        form->saveAccount();
        // The messages of the first attempt must be gone once the inputs pass, otherwise the form
        // would show errors that no longer hold.
        QCOMPARE(errorUnder(form, "nameController"), QString());
        QCOMPARE(errorUnder(form, "selectedType"), QString());
        // The missing group is reported as a notice rather than under its box, and only after the
        // field checks have passed.
        QCOMPARE(Notice::last().text, QStringLiteral("Please select an Account Group"));
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        // A refused save must not leave the form marked as saving, because that flag blocks
        // further attempts.
        QVERIFY(!form->state().saving);
        settle();
        QCOMPARE(accountCount(env), before);
        QVERIFY(!stage.returned);
    }

    void cityNeedsAStateAndFollowsIt()
    {
        TestEnv env;
        ScreenStage stage;
        AccountFormScreen* form = stage.push<AccountFormScreen>();
        QTRY_VERIFY(!form->state().loading);
        // Without a state there are no cities to offer, so the click gives a hint of kind Info,
        // not an error, and opens no list.
        field<PickBox>(form, "selectedCity")->click();
        QCOMPARE(Notice::last().text, QStringLiteral("Please select a State first"));
        QCOMPARE(Notice::last().kind, NoticeKind::Info);
        QVERIFY(!openPicker(form));

        QVERIFY(pick(form, "selectedState", QStringLiteral("Kerala")));
        // The cities arrive some time after the state is chosen. Opening the city list before that
        // would find no row to pick.
        QTRY_VERIFY(!form->state().cities.isEmpty());
        QVERIFY(pick(form, "selectedCity", QStringLiteral("Kochi")));
        QCOMPARE(field<PickBox>(form, "selectedCity")->shownText(), QStringLiteral("Kochi"));

        QVERIFY(pick(form, "selectedState", QStringLiteral("Goa")));
        // Checked without waiting: the old city has to go together with the old state, not only
        // when the new cities arrive.
        QVERIFY(!form->state().city.isSet());
        QCOMPARE(field<PickBox>(form, "selectedCity")->shownText(), QStringLiteral("Select City"));
        // Choosing a state empties the list first, so a filled list here means that the cities of
        // the new state have arrived. It also keeps the loop below from passing on an empty list.
        QTRY_VERIFY(!form->state().cities.isEmpty());
        const qint64 goa = *form->state().state.id;
        for (const Row& c : form->state().cities)
            QCOMPARE(c.value("state_id").toLongLong(), goa);
    }

    void editingKeepsWhatWasNotChanged()
    {
        TestEnv env;
        const qint64 kerala = env.query("SELECT id FROM states WHERE name = 'Kerala'").first().value("id").toLongLong();
        const qint64 goaCity = env.query("SELECT c.id FROM cities c JOIN states s ON s.id = c.state_id WHERE s.name = 'Goa' LIMIT 1")
                                   .first().value("id").toLongLong();
        // A group that no longer exists and a city of another state stay chosen and are written back.
        const qint64 id = env.insert("accounts", {{"name", "Old Party"}, {"type", "Customer"}, {"account_group_id", 999},
                                                  {"phone", "111"}, {"gst_no", "GST1"}, {"address", "Line 1\nLine 2"},
                                                  {"state_id", kerala}, {"city_id", goaCity}, {"interest_rate", QVariant()},
                                                  {"opening_balance", 100.0}, {"current_balance", 1200.0},
                                                  {"current_balance_type", "Cr"}});
        // Kept as the reference for the comparison after the save, besides being the row the form
        // is opened with.
        const Row stored = env.query("SELECT * FROM accounts WHERE id = ?", {id}).first();
        ScreenStage stage;
        AccountFormScreen* form = stage.push<AccountFormScreen>(stored);
        QTRY_VERIFY(!form->state().loading);
        // A null rate is shown as "0", while the stored 100.0 keeps its decimal.
        QCOMPARE(field<QLineEdit>(form, "interestRateController")->text(), QStringLiteral("0"));
        QCOMPARE(field<QLineEdit>(form, "openingBalanceController")->text(), QStringLiteral("100.0"));
        QCOMPARE(field<QPlainTextEdit>(form, "addressController")->toPlainText(), QStringLiteral("Line 1\nLine 2"));
        QCOMPARE(field<QComboBox>(form, "selectedType")->currentText(), QStringLiteral("Customer"));
        // An id that cannot be matched to a name shows the box's placeholder, yet the form still
        // holds the id. The city below behaves the same way because it is not among the cities of
        // the chosen state.
        QCOMPARE(field<PickBox>(form, "selectedGroup")->shownText(), QStringLiteral("Select Group"));
        QCOMPARE(field<PickBox>(form, "selectedState")->shownText(), QStringLiteral("Kerala"));
        QCOMPARE(field<PickBox>(form, "selectedCity")->shownText(), QStringLiteral("Select City"));

        field<QLineEdit>(form, "openingBalanceController")->setText(QStringLiteral("250"));
        form->saveAccount();
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QStringLiteral("Account saved successfully!"));
        const Row after = env.query("SELECT * FROM accounts WHERE id = ?", {id}).first();
        QCOMPARE(after.value("opening_balance").toDouble(), 250.0);
        // Raising the opening balance from 100 to 250 does not move the live balance. With the
        // type unchanged its side is not worked out anew either, so "Cr" stays although the
        // account is a customer.
        QCOMPARE(after.value("current_balance").toDouble(), 1200.0);
        QCOMPARE(after.value("current_balance_type").toString(), QStringLiteral("Cr"));
        QCOMPARE(after.value("account_group_id").toLongLong(), 999);
        QCOMPARE(after.value("city_id").toLongLong(), goaCity);
        QCOMPARE(after.value("state_id").toLongLong(), kerala);
        for (const char* key : {"name", "type", "phone", "gst_no", "address", "opening_balance_type"})
            QCOMPARE(after.value(key), stored.value(key));
        QCOMPARE(after.value("interest_rate").toDouble(), 0.0);
    }

    void enterTwiceWritesOneRow()
    {
        TestEnv env;
        ScreenStage stage;
        const qint64 before = accountCount(env);
        AccountFormScreen* form = stage.push<AccountFormScreen>();
        QTRY_VERIFY(!form->state().loading);
        field<QLineEdit>(form, "nameController")->setText(QStringLiteral("Cash Counter"));
        chooseType(form, QStringLiteral("Cash"));
        QVERIFY(pick(form, "selectedGroup", QStringLiteral("Cash-in-Hand")));
        auto* interest = field<QLineEdit>(form, "interestRateController");
        interest->setText(QStringLiteral("12.5"));
        interest->setFocus();
        // Return in an input saves the form, just like the button.
        QTest::keyClick(interest, Qt::Key_Return);
        // The flag must be set before the key event returns. If it were set only once the write
        // had begun, a second Return could slip in between.
        QVERIFY(form->state().saving);
        QVERIFY(!field<QPushButton>(form, "saveLedger")->isEnabled());
        // Sent while the first save is still running, so it has to be ignored.
        QTest::keyClick(interest, Qt::Key_Return);
        QTRY_VERIFY(stage.returned);
        // The form has returned by now, but a second insert could still be on its way, so pending
        // work is let through before counting.
        settle();
        QCOMPARE(accountCount(env), before + 1);
        QCOMPARE(env.query("SELECT interest_rate FROM accounts ORDER BY id DESC LIMIT 1").first().value("interest_rate").toDouble(), 12.5);
    }

    void failedSaveKeepsTheFormOpen()
    {
        TestEnv env;
        ScreenStage stage;
        AccountFormScreen* form = stage.push<AccountFormScreen>();
        QTRY_VERIFY(!form->state().loading);
        field<QLineEdit>(form, "nameController")->setText(QStringLiteral("Kept Name"));
        field<QLineEdit>(form, "phoneController")->setText(QStringLiteral("555"));
        chooseType(form, QStringLiteral("Other"));
        QVERIFY(pick(form, "selectedGroup", QStringLiteral("Sundry Debtors")));
        // Dropped only after the form has loaded and its group has been picked, so that the save
        // is the step that fails.
        env.exec(QStringLiteral("DROP TABLE accounts"));
        // QPointer turns null when the form is deleted, so the test can tell whether the form is
        // still there after the failed save.
        QPointer<AccountFormScreen> guard(form);
        form->saveAccount();
        // The failure arrives later too. The flag must be cleared on this path as well, or the
        // form could not be saved again.
        QTRY_VERIFY(!form->state().saving);
        QVERIFY(guard);
        QVERIFY(!stage.returned);
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        QCOMPARE(Notice::last().text, QStringLiteral("Error: Table accounts does not exist locally"));
        // The entered texts must survive the failure and the button must work again, so that the
        // user can retry without typing everything anew.
        QCOMPARE(field<QLineEdit>(form, "nameController")->text(), QStringLiteral("Kept Name"));
        QCOMPARE(field<QLineEdit>(form, "phoneController")->text(), QStringLiteral("555"));
        QVERIFY(field<QPushButton>(form, "saveLedger")->isEnabled());
    }

    // An opening balance or interest rate that is not finite or beyond its
    // bound is refused under its field, and nothing is written.
    void outOfBoundNumbersAreRefusedAtTheField_data()
    {
        // The name serves twice: it finds the input to fill and, with "Error" added, the label to
        // read.
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("message");
        // 1e308 is a finite double, so only the bound can refuse it. The texts inf and nan can be
        // read as doubles, which is why a successful conversion is not enough.
        QTest::newRow("opening 1e308") << "openingBalanceController" << "1e308" << "Enter a valid amount";
        QTest::newRow("opening inf") << "openingBalanceController" << "inf" << "Enter a valid amount";
        QTest::newRow("opening nan") << "openingBalanceController" << "nan" << "Enter a valid amount";
        QTest::newRow("opening -inf") << "openingBalanceController" << "-inf" << "Enter a valid amount";
        // Over the bound by 0.01. Doubles near 1000000000000 lie about 0.0001 apart, so the
        // difference is not lost in the conversion.
        QTest::newRow("opening just over the bound") << "openingBalanceController" << "1000000000000.01"
                                                     << "Enter a valid amount";
        QTest::newRow("interest nan") << "interestRateController" << "nan" << "Enter a valid rate";
        QTest::newRow("interest 1e308") << "interestRateController" << "1e308" << "Enter a valid rate";
    }
    void outOfBoundNumbersAreRefusedAtTheField()
    {
        QFETCH(QString, fieldName);
        QFETCH(QString, entered);
        QFETCH(QString, message);
        TestEnv env;
        ScreenStage stage;
        const qint64 before = accountCount(env);
        AccountFormScreen* form = stage.push<AccountFormScreen>();
        QTRY_VERIFY(!form->state().loading);
        // Name, type and group are all valid, so the number under test is the only thing that can
        // stop the save.
        field<QLineEdit>(form, "nameController")->setText(QStringLiteral("Ramesh Traders"));
        chooseType(form, QStringLiteral("Customer"));
        QVERIFY(pick(form, "selectedGroup", QStringLiteral("Sundry Debtors")));
        // The temporary byte array lives until the end of the full statement, so the pointer stays
        // valid during the call.
        field<QLineEdit>(form, fieldName.toLatin1().constData())->setText(entered);
        form->saveAccount();
        QCOMPARE(errorUnder(form, fieldName.toLatin1().constData()), message);
        QVERIFY(!form->state().saving);
        settle();
        QCOMPARE(accountCount(env), before);
        QVERIFY(!stage.returned);
    }

    void openingBalanceBoundItselfIsAccepted()
    {
        // The bound is inclusive and holds for both signs: 1000000000000 and -1000000000000 pass,
        // while the refused row above lies just 0.01 beyond.
        AccountFormScreenState s;
        s.openingBalance = QStringLiteral("1000000000000");
        s.interestRate = QStringLiteral("18");
        QCOMPARE(s.openingBalanceError(), QString());
        QCOMPARE(s.interestRateError(), QString());
        s.openingBalance = QStringLiteral("-1000000000000");
        QCOMPARE(s.openingBalanceError(), QString());
    }
};

// The class is declared in a source file, so the moc output has to be included after it for its
// slots to be found and linked.
QTEST_MAIN(TestAccountForm)
#include "tst_account_form.moc"

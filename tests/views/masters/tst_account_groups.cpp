/*
 * Tests the register of account groups and the form that edits one group. The first tests call the
 * parent name and search functions with rows held in memory, and the last one does the same with
 * the form's state object. The others run real screens on a stage over a database, mostly with the
 * three rows made by Groups, and check both what is shown and what ends up in account_groups.
 * Loading, saving and deleting finish through the event loop, so their results are awaited.
 */
#include "ui/navigator.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/masters/account_group_form_screen.h"
#include "views/masters/account_groups_screen.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "support/register_cells.h"

namespace {

QDialog* openDialog(QWidget* w)
{
    return visibleIn<QDialog>(w, QStringLiteral("confirmDialog"));
}

SearchableListModal* openPicker(QWidget* w)
{
    return visibleIn<SearchableListModal>(w);
}

// Gives an empty row when the id is gone, which is how the delete test proves that a group was
// really removed.
Row groupRow(TestEnv& env, qint64 id)
{
    const Rows r = env.query(QStringLiteral("SELECT * FROM account_groups WHERE id = ?"), {id});
    return r.isEmpty() ? Row() : r.first();
}

// Three groups of our own: a parent, its child (linked by id only) and a group with a dangling parent.
struct Groups {
    // First member, so it is built before the ids are filled in.
    TestEnv env;
    qint64 parent, child, orphan;
    Groups()
    {
        // The parent has to go in first because the child stores its id. The orphan goes in last
        // and so gets the highest id of the three, which the register test relies on.
        parent = env.insert("account_groups", {{"name", "Trade Parties"}, {"type", "Liabilities"}});
        child = env.insert("account_groups", {{"name", "Mandi Buyers"}, {"parent_id", parent}, {"type", "Assets"}});
        orphan = env.insert("account_groups", {{"name", "Lost Child"}, {"parent_id", 9999}, {"type", "Income"}});
    }
};

// The row whose name cell reads exactly `name`.
int rowOf(RegisterFrame* t, const QString& name)
{
    // Searches the rows now shown, with the name in column 0. A result of -1 means the group is
    // not in the list, and the delete test waits for exactly that.
    for (int r = 0; r < t->model()->rowCount(); ++r) {
        if (t->model()->cell(r, 0).text == name)
            return r;
    }
    return -1;
}

} // namespace

class TestAccountGroups : public QObject {
    Q_OBJECT
private slots:
    // Clears the last notice before each test, so that a text awaited later must come from the
    // test itself.
    void init() { Notice::resetLast(); }

    void parentNames_data()
    {
        QTest::addColumn<QVariantMap>("row");
        // Table and search work out the parent's name by different rules, so each row lists both
        // results.
        QTest::addColumn<QString>("inTable");
        QTest::addColumn<QString>("inSearch");
        QTest::newRow("own parent_name") << QVariantMap{{"parent_name", "Given"}, {"parent_id", 1}} << "Given" << "Given";
        QTest::newRow("looked up by id") << QVariantMap{{"parent_id", 1}} << "Root" << "Root";
        QTest::newRow("id held as text") << QVariantMap{{"parent_id", "1"}} << "Root" << "Root";
        // The table takes a dash for a missing name and looks up id 1, while the search uses the
        // dash as it stands.
        QTest::newRow("dash falls back") << QVariantMap{{"parent_name", "-"}, {"parent_id", 1}} << "Root" << "-";
        // The other way round: the table shows the empty name as given, while the search goes on
        // to look up id 1.
        QTest::newRow("empty parent_name") << QVariantMap{{"parent_name", ""}, {"parent_id", 1}} << "" << "Root";
        // When nothing is found the table shows a dash but the search gets an empty text, so
        // typing a dash does not match groups without a parent.
        QTest::newRow("missing parent") << QVariantMap{{"parent_id", 77}} << "-" << "";
        QTest::newRow("parent without name") << QVariantMap{{"parent_id", 2}} << "-" << "";
        QTest::newRow("primary group") << QVariantMap{{"parent_id", QVariant()}} << "-" << "";
    }
    void parentNames()
    {
        QFETCH(QVariantMap, row);
        const Rows all = {{{"id", 1}, {"name", "Root"}}, {{"id", 2}, {"name", QVariant()}}};
        QTEST(AccountGroupsScreen::parentNameForTable(row, all), "inTable");
        QTEST(AccountGroupsScreen::parentNameForSearch(row, all), "inSearch");
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("nature") << "assets" << QStringList{"Mandi Buyers"};
        // "trade" is in the first group's own name, and the second group is found through
        // parent_id 1, which leads to that same name.
        QTest::newRow("parent's name finds the child") << "trade" << QStringList{"Trade Parties", "Mandi Buyers"};
        // Upper case finds "Lost Child", so case is ignored.
        QTest::newRow("own name") << "LOST" << QStringList{"Lost Child"};
        QTest::newRow("nothing") << "qqq" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const Rows all = {{{"id", 1}, {"name", "Trade Parties"}, {"type", "Liabilities"}},
                          {{"id", 2}, {"name", "Mandi Buyers"}, {"parent_id", 1}, {"type", "Assets"}},
                          {{"id", 3}, {"name", "Lost Child"}, {"parent_id", 99}, {"type", "Income"}}};
        // The matcher holds a reference to all, because a parent's name has to be looked up among
        // all groups and not just in the row being tested. The list must therefore outlive rows.
        RegisterRows rows([&all](const Row& r) { return AccountGroupsScreen::searchedTexts(r, all); });
        rows.setLoaded(all);
        rows.filter(query);
        QStringList names;
        for (const Row& r : rows.shown())
            names << r.value("name").toString();
        QCOMPARE(names, found);
    }

    void registerShowsGroups()
    {
        Groups g;
        ScreenStage stage;
        auto* s = stage.push<AccountGroupsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        RegisterFrame* t = s->frame();
        QVERIFY(t->table()->isVisible());
        QCOMPARE(rowOf(t, QStringLiteral("Lost Child")), 0); // highest id first
        const int child = rowOf(t, QStringLiteral("Mandi Buyers"));
        QCOMPARE(cellText(t, child, 1), QStringLiteral("Trade Parties"));
        // Row 0 is the group whose parent 9999 does not exist, so its parent cell shows a dash.
        QCOMPARE(cellText(t, 0, 1), QStringLiteral("-"));
        QCOMPARE(cellText(t, child, 2), QStringLiteral("Assets"));

        auto* search = s->findChild<QLineEdit*>(QStringLiteral("searchController"));
        QTest::keyClicks(search, QStringLiteral("nothing like it"));
        // With no match the empty text takes the table's place, so the table has to become visible
        // again after the reload below.
        QVERIFY(s->findChild<QLabel*>(QStringLiteral("emptyText"))->isVisible());
        QCOMPARE(s->findChild<QLabel*>(QStringLiteral("emptyText"))->text(), QStringLiteral("No account groups found."));

        // The form's return reloads and shows every group until the search next changes.
        s->findChild<QPushButton*>(QStringLiteral("newGroup"))->click();
        QVERIFY(qobject_cast<AccountGroupFormScreen*>(stage.nav->top()));
        stage.nav->pop();
        QTRY_VERIFY(!s->frame()->isLoading());
        QTRY_VERIFY(t->table()->isVisible());
        // More than the three groups made here, since the environment brings some of its own. The
        // unmatched search text is thus no longer applied.
        QVERIFY(t->model()->rowCount() > 3);

        // The row number from before the search still fits, because the reload shows the same
        // groups in the same order.
        clickCell(t, child, 0);
        auto* form = qobject_cast<AccountGroupFormScreen*>(stage.nav->top());
        QVERIFY(form);
        QCOMPARE(form->accountGroup()->value("id").toLongLong(), g.child);
    }

    void deleteRefusedWhileAnAccountUsesTheGroup()
    {
        Groups g;
        // One account in the child group is enough to block its deletion.
        g.env.insert("accounts", {{"name", "Buyer"}, {"type", "Customer"}, {"account_group_id", g.child}});
        ScreenStage stage;
        auto* s = stage.push<AccountGroupsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        RegisterFrame* t = s->frame();

        // Runs the whole path through the row's action and the confirming dialog. The lambda
        // returns nothing, as QVERIFY needs, and a failed check leaves only the lambda.
        const auto deleteRow = [&](const QString& name) {
            QVERIFY(clickAction(t, rowOf(t, name), QStringLiteral("deleteGroup")));
            QDialog* d = openDialog(s);
            QVERIFY(d);
            QCOMPARE(d->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Delete Account Group?"));
            d->findChild<QPushButton*>(QStringLiteral("delete"))->click();
        };
        deleteRow(QStringLiteral("Mandi Buyers"));
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Delete failed"));
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        // The refusal must also hold in the table: the group is still there under its name.
        QCOMPARE(groupRow(g.env, g.child).value("name").toString(), QStringLiteral("Mandi Buyers"));

        // No account uses this group, so the same steps now succeed. The notice differs from the
        // one before, so waiting for its text cannot end on the old one.
        deleteRow(QStringLiteral("Lost Child"));
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Group deleted"));
        QCOMPARE(Notice::last().kind, NoticeKind::Success);
        QVERIFY(groupRow(g.env, g.orphan).isEmpty());
        // The row leaves the list only after a reload, hence the wait.
        QTRY_COMPARE(rowOf(t, QStringLiteral("Lost Child")), -1);
    }

    void newGroupGetsTheNatureAssets()
    {
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<AccountGroupFormScreen>();
        QTRY_VERIFY(!form->state().loading);
        auto* name = form->findChild<QLineEdit*>(QStringLiteral("nameController"));
        // Saving with no name is refused at once with a message under the field, and the form
        // stays open.
        form->saveGroup();
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("nameControllerError"))->text(), QStringLiteral("Name is required"));
        QVERIFY(!stage.returned);

        name->setText(QStringLiteral("  Farm Loans  "));
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClick(name, Qt::Key_Return); // ignored while the first save runs
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QStringLiteral("Account Group saved!"));
        settle();
        const Rows saved = env.query(QStringLiteral("SELECT * FROM account_groups WHERE name = 'Farm Loans'"));
        // Exactly one row, although Return was pressed twice. The name also shows that the blanks
        // around it were trimmed.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(Navigator::savedId(stage.result).value_or(0), saved.first().value("id").toLongLong());
        // No nature was chosen in the form, so "Assets" is what a new group gets by default, and
        // without a parent its parent_id is null.
        QCOMPARE(saved.first().value("type").toString(), QStringLiteral("Assets"));
        QVERIFY(saved.first().value("parent_id").isNull());
    }

    void editExcludesItselfAndKeepsNature()
    {
        Groups g;
        ScreenStage stage;
        auto* form = stage.push<AccountGroupFormScreen>(groupRow(g.env, g.parent));
        QTRY_VERIFY(!form->state().loading);
        // Makes sure that the loop below has something to check. A group must not be offered as
        // its own parent.
        QVERIFY(!form->state().candidates.isEmpty());
        for (const Row& c : form->state().candidates)
            QVERIFY(c.value("id").toLongLong() != g.parent);
        // Its own child is offered.
        form->findChild<PickBox*>(QStringLiteral("selectedParent"))->click();
        SearchableListModal* m = openPicker(form);
        QVERIFY(m);
        QCOMPARE(m->options().title, QStringLiteral("Select Parent Group"));
        m->searchField()->setText(QStringLiteral("Mandi Buyers"));
        QCOMPARE(m->filteredItems().size(), 1);
        m->searchField()->setText(QStringLiteral("Trade Parties"));
        // The group being edited does not turn up in the picker either, although its exact name is
        // searched for.
        QCOMPARE(m->filteredItems().size(), 0);
        m->searchField()->setText(QStringLiteral("Sundry Debtors"));
        // Row 0 counts within the filtered list, so the search text above decides which group is
        // taken.
        m->selectRow(0);
        QCOMPARE(form->findChild<PickBox*>(QStringLiteral("selectedParent"))->shownText(), QStringLiteral("Sundry Debtors"));

        form->findChild<QLineEdit*>(QStringLiteral("nameController"))->setText(QStringLiteral("Trade Parties Renamed"));
        form->findChild<QPushButton*>(QStringLiteral("saveGroup"))->click();
        QTRY_VERIFY(stage.returned);
        const Row saved = groupRow(g.env, g.parent);
        QCOMPARE(saved.value("name").toString(), QStringLiteral("Trade Parties Renamed"));
        // An edit keeps the stored nature. The default for new groups must not replace
        // "Liabilities" with "Assets".
        QCOMPARE(saved.value("type").toString(), QStringLiteral("Liabilities"));
        // The id of "Sundry Debtors", the group just picked, in the groups the environment brings
        // along.
        QCOMPARE(saved.value("parent_id").toLongLong(), 11);
    }

    void unknownParentCanBeCleared()
    {
        Groups g;
        ScreenStage stage;
        auto* form = stage.push<AccountGroupFormScreen>(groupRow(g.env, g.orphan));
        QTRY_VERIFY(!form->state().loading);
        auto* box = form->findChild<PickBox*>(QStringLiteral("selectedParent"));
        auto* clear = form->findChild<QPushButton*>(QStringLiteral("clearParent"));
        // Parent 9999 has no row, so the box says that a parent is set but unknown. That differs
        // from having none, and the clear button is offered.
        QCOMPARE(box->shownText(), QStringLiteral("Unknown Parent"));
        QVERIFY(clear->isVisible());
        clear->click();
        QVERIFY(!clear->isVisible());
        QCOMPARE(box->shownText(), QStringLiteral("Primary Group (No Parent)"));
        form->saveGroup();
        QTRY_VERIFY(stage.returned);
        // Clearing has to reach the table as null. Otherwise the dangling 9999 would be back the
        // next time the group is opened.
        QVERIFY(groupRow(g.env, g.orphan).value("parent_id").isNull());
    }

    void parentNameOfTheRowWhenNotFound()
    {
        AccountGroupFormScreenState s;
        // The candidates have to be set before fillFrom(), which looks for the parent's name among
        // them.
        s.candidates = {{{"id", 1}, {"name", "Root"}}};
        // Id 42 is not among the candidates, so the name carried by the row itself is used. The
        // null name becomes an empty text.
        s.fillFrom({{"id", 5}, {"name", QVariant()}, {"parent_id", 42}, {"parent_name", "Carried"}});
        QCOMPARE(s.name, QString());
        QCOMPARE(*s.parentId, qint64(42));
        QCOMPARE(*s.parentName, QStringLiteral("Carried"));
        // The parent id is held as text here, yet it matches candidate 1 and is written back as
        // the number 1.
        s.fillFrom({{"id", 5}, {"name", "X"}, {"parent_id", "1"}});
        QCOMPARE(*s.parentName, QStringLiteral("Root"));
        QCOMPARE(s.buildRow(Row{{"id", 5}}).value("parent_id").toLongLong(), 1);
        // The form's row leaves the nature out, so the default for a new group is not set by
        // buildRow() and an edit does not overwrite the stored one.
        QVERIFY(!s.buildRow(std::nullopt).contains("type"));
    }
};

QTEST_MAIN(TestAccountGroups)
#include "tst_account_groups.moc"

/*
 * Tests the category form and the category register, the form on its own as well as opened from a
 * row. Form tests fill the fields, press save and then look at the error labels, at the stage's
 * returned flag and result, and at the product_categories table. Register tests store rows first,
 * push the screen, wait for the load and then search, delete or open a row. Much of it concerns
 * the type, which is stored with an underscore, shown with a blank, and may be null or unknown.
 */
#include "ui/navigator.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/masters/categories_screen.h"
#include "views/masters/category_form_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "support/register_cells.h"

namespace {

// Each input has a label named after it, so "nameController" leads to "nameControllerError". A
// label that is missing or hidden gives an empty text, which the tests read as no error.
QString errorOf(QWidget* w, const char* input)
{
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(input) + QStringLiteral("Error"));
    return l && !l->isHidden() ? l->text() : QString();
}

// Takes the rows that passed the filter, in display order, and so checks sorting along with
// content.
QStringList shownNames(CategoriesScreen* s)
{
    QStringList names;
    for (const Row& r : s->frame()->rows().shown())
        names << r.value("name").toString();
    return names;
}

// Presses delete in the open question. The search starts at the window because the dialog need not
// be a child of the screen, and closed dialogs of the same name are skipped.
void answerDelete(QWidget* w)
{
    for (QDialog* d : w->window()->findChildren<QDialog*>(QStringLiteral("confirmDialog"))) {
        if (d->isVisible())
            d->findChild<QPushButton*>(QStringLiteral("delete"))->click();
    }
}

} // namespace

class TestCategories : public QObject {
    Q_OBJECT
private slots:
    // Drops the notice of the previous test, which a wait could otherwise mistake for the new one.
    void init() { Notice::resetLast(); }

    // Processed_Good is shown as "Processed Good", and a row whose type is null is treated as
    // Raw_Crop.
    void shownType()
    {
        QCOMPARE(CategoriesScreenState::shownType("Processed_Good"), QString("Processed Good"));
        QCOMPARE(CategoriesScreenState::rowType(Row{{"type", QVariant()}}), QString("Raw_Crop"));
    }

    // The form's checks, each with what it leaves unwritten.
    void formChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("typeError");
        // Both fields are checked on the same press of save, so an empty form shows two errors at
        // once and not just the first.
        QTest::newRow("nothing") << "" << "" << "Name is required" << "Required";
        QTest::newRow("no type") << "Rice" << "" << "" << "Required";
        QTest::newRow("no name") << "" << "Byproduct" << "Name is required" << "";
    }
    // Runs one data row through the form. Whichever field is missing, the form must stay open and
    // the table empty.
    void formChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, nameError);
        QFETCH(QString, typeError);
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<CategoryFormScreen>();
        form->findChild<QLineEdit*>("nameController")->setText(name);
        // An empty type means the box is left alone, as when the user never made a choice.
        if (!type.isEmpty()) {
            auto* c = form->findChild<QComboBox*>("selectedType");
            c->setCurrentIndex(c->findText(type));
            // Qt sends activated() only when the user picks an entry, not for setCurrentIndex().
            // It is sent by hand so that the form hears of the choice.
            emit c->activated(c->currentIndex());
        }
        form->findChild<QPushButton*>("saveCategory")->click();
        QCOMPARE(errorOf(form, "nameController"), nameError);
        QCOMPARE(errorOf(form, "selectedType"), typeError);
        // Gives a save that slipped through the time to finish; without it the next two checks
        // could pass too early.
        settle();
        QVERIFY(!stage.returned);
        QCOMPARE(env.query("SELECT id FROM product_categories").size(), 0);
    }

    // A name of two blanks gets past the check that refuses an empty one, and is stored trimmed,
    // as empty text. The chosen entry "Processed Good" is stored as Processed_Good.
    void saveNewCategory()
    {
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<CategoryFormScreen>();
        form->findChild<QLineEdit*>("nameController")->setText("  ");
        auto* c = form->findChild<QComboBox*>("selectedType");
        QCOMPARE(c->count(), 4);
        QCOMPARE(c->itemText(1), QString("Processed Good"));
        c->setCurrentIndex(1);
        emit c->activated(1);
        form->findChild<QPushButton*>("saveCategory")->click();
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QString("Category saved!"));
        const Rows rows = env.query("SELECT id, name, type FROM product_categories");
        QCOMPARE(rows.size(), 1);
        // The form hands the new id back to the screen that opened it. The fallback 0 stands for
        // no id, so a missing result fails the comparison.
        QCOMPARE(Navigator::savedId(stage.result).value_or(0), rows.first().value("id").toLongLong());
        QCOMPARE(rows.first().value("name").toString(), QString(""));
        QCOMPARE(rows.first().value("type").toString(), QString("Processed_Good"));
    }

    // A stored type outside the four shows no choice and is written back as it was.
    void editKeepsUnknownType()
    {
        TestEnv env;
        const qint64 id = env.insert("product_categories", {{"name", "Misc"}, {"type", "Other_Kind"}});
        ScreenStage stage;
        auto* form = stage.push<CategoryFormScreen>(env.query("SELECT * FROM product_categories WHERE id = ?", {id}).first());
        // Index -1 is the combo box's state for nothing selected. Saving without touching it must
        // still keep Other_Kind, so an empty box alone does not mean a missing type.
        QCOMPARE(form->findChild<QComboBox*>("selectedType")->currentIndex(), -1);
        form->findChild<QLineEdit*>("nameController")->setText("Misc Goods");
        form->findChild<QPushButton*>("saveCategory")->click();
        QTRY_VERIFY(stage.returned);
        const Rows rows = env.query("SELECT id, name, type FROM product_categories");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id").toLongLong(), id);
        QCOMPARE(rows.first().value("name").toString(), QString("Misc Goods"));
        QCOMPARE(rows.first().value("type").toString(), QString("Other_Kind"));
    }

    // The counterpart of the unknown type: here the row's type is null, so there is nothing to
    // write back and a choice is required. The row exists only in memory, which is enough because
    // the save stops at the check.
    void editRowWithoutTypeAsksForOne()
    {
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<CategoryFormScreen>(Row{{"id", 5}, {"name", "Loose"}, {"type", QVariant()}});
        form->findChild<QPushButton*>("saveCategory")->click();
        QCOMPARE(errorOf(form, "selectedType"), QString("Required"));
    }

    // The search looks at the type as stored: "raw_crop" finds Paddy and "raw crop" finds nothing.
    // Loose has no stored type, so "crop" misses it even though such a row counts as Raw_Crop
    // elsewhere.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("crop") << "crop" << QStringList{"Paddy"};
        QTest::newRow("raw_crop") << "raw_crop" << QStringList{"Paddy"};
        QTest::newRow("shown form finds nothing") << "raw crop" << QStringList{};
        QTest::newRow("typeless row by name") << "loose" << QStringList{"Loose"};
        // An empty query keeps every row, with the latest insert first.
        QTest::newRow("empty") << "" << QStringList{"Loose", "Atta", "Paddy"};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        TestEnv env;
        env.insert("product_categories", {{"name", "Paddy"}, {"type", "Raw_Crop"}});
        env.insert("product_categories", {{"name", "Atta"}, {"type", "Processed_Good"}});
        env.insert("product_categories", {{"name", "Loose"}, {"type", QVariant()}});
        ScreenStage stage;
        auto* s = new CategoriesScreen;
        stage.nav->push(s);
        QTRY_VERIFY(!s->frame()->isLoading());
        // The filter has to be applied by the time setText() returns, as the names are read
        // straight after it.
        s->frame()->searchField()->setText(query);
        QCOMPARE(shownNames(s), names);
        if (names.isEmpty())
            QCOMPARE(s->frame()->emptyLabel()->text(), QString("No categories found."));
    }

    // The first column says whether a product points at the category, which decides between
    // refusal and removal.
    void deleteChecks_data()
    {
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("notice");
        QTest::newRow("used by a product") << true << "Delete failed";
        QTest::newRow("unused") << false << "Category deleted";
    }
    void deleteChecks()
    {
        QFETCH(bool, used);
        QFETCH(QString, notice);
        TestEnv env;
        const qint64 id = env.insert("product_categories", {{"name", "Paddy"}, {"type", "Raw_Crop"}});
        // Must be stored before the delete is tried, because the category_id of this product is
        // what makes it fail.
        if (used)
            env.insert("products", {{"name", "PR-126"}, {"category_id", id}});
        ScreenStage stage;
        auto* s = new CategoriesScreen;
        stage.nav->push(s);
        QTRY_VERIFY(!s->frame()->isLoading());
        QVERIFY(clickAction(s->frame(), 0, "deleteCategory"));
        answerDelete(s);
        QTRY_COMPARE(Notice::last().text, notice);
        QCOMPARE(Notice::last().kind, used ? NoticeKind::Error : NoticeKind::Success);
        QCOMPARE(env.query("SELECT id FROM product_categories").size(), used ? 1 : 0);
    }

    // A row click opens the edit form; its return reloads the register.
    void rowOpensFormAndReturnReloads()
    {
        TestEnv env;
        env.insert("product_categories", {{"name", "Paddy"}, {"type", "Raw_Crop"}});
        env.insert("product_categories", {{"name", "Atta"}, {"type", "Processed_Good"}});
        ScreenStage stage;
        auto* s = new CategoriesScreen;
        stage.nav->push(s);
        QTRY_VERIFY(!s->frame()->isLoading());
        // Paddy was stored first and so sits below Atta. Filtering by "pad" moves it to row 0,
        // where the click lands.
        s->frame()->searchField()->setText("pad");
        clickCell(s->frame(), 0, 0);
        // Three screens are on the stack: the one the stage starts with, the register and the
        // form.
        QVERIFY(stage.nav->count() == 3);
        auto* form = qobject_cast<CategoryFormScreen*>(stage.nav->top());
        QVERIFY(form);
        QCOMPARE(form->findChild<QLineEdit*>("nameController")->text(), QString("Paddy"));
        stage.nav->pop();
        // Both names are back although the search field was not cleared, which shows that the rows
        // were loaded anew and the filter was not applied to them.
        QTRY_COMPARE(shownNames(s), (QStringList{"Atta", "Paddy"}));
    }
};

QTEST_MAIN(TestCategories)
#include "tst_categories.moc"

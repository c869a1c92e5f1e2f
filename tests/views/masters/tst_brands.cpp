/*
 * Tests the brand register together with the dialog that adds and edits its rows. A test stores
 * any brands it needs, pushes a BrandsScreen and waits for the load, then works the search field,
 * the dialog or a row's delete button. Results are read from the frame's shown rows, the last
 * notice and the product_brands table, so what the user sees and what is stored are both covered.
 * The name check alone runs without a screen or a database.
 */
#include "ui/navigator.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/masters/brand_dialog.h"
#include "views/masters/brands_screen.h"
#include "widgets/register_frame.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "support/register_cells.h"

namespace {

// Searches by type, since BrandDialog is a class of its own; the delete question is instead found
// by its object name.
BrandDialog* openDialog(QWidget* w)
{
    return visibleIn<BrandDialog>(w);
}

// Reads the names from the rows left by the filter, in display order, so one comparison covers
// both content and sorting.
QStringList shownNames(BrandsScreen* s)
{
    QStringList names;
    for (const Row& r : s->frame()->rows().shown())
        names << r.value("name").toString();
    return names;
}

} // namespace

class TestBrands : public QObject {
    Q_OBJECT
private slots:
    // Clears the notice left by the test before, so that a wait for a text can only be met by the
    // current one.
    void init() { Notice::resetLast(); }

    // An empty error means the name is accepted. Blanks around a name do not matter, but a name
    // made only of blanks counts as missing.
    void nameCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << "Name is required";
        QTest::newRow("blanks") << "   " << "Name is required";
        QTest::newRow("name") << " Tata " << "";
    }
    void nameCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QCOMPARE(BrandDialog::nameError(name), error);
    }

    // A refused save leaves the dialog open with the error beside the field. Cancelling afterwards
    // must not store anything, so the table is still empty at the end.
    void blankNameKeepsDialogOpen()
    {
        TestEnv env;
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<BrandsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        stage.window.findChild<QPushButton*>("newBrand")->click();
        BrandDialog* d = openDialog(s);
        QVERIFY(d);
        d->findChild<QLineEdit*>("nameController")->setText("   ");
        d->findChild<QPushButton*>("save")->click();
        QVERIFY(d->isVisible());
        QCOMPARE(d->findChild<QLabel*>("nameControllerError")->text(), QString("Name is required"));
        d->findChild<QPushButton*>("cancel")->click();
        // Lets pending work run first, so that a late write would show up in the count below.
        settle();
        QCOMPARE(env.query("SELECT id FROM product_brands").size(), 0);
    }

    void addTrimmedShowsSavedText()
    {
        TestEnv env;
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<BrandsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        // "zzz" does not occur in the new brand. If the reload kept the filter, the brand would
        // stay hidden and the check on the shown names would fail.
        s->frame()->searchField()->setText("zzz");
        stage.window.findChild<QPushButton*>("newBrand")->click();
        BrandDialog* d = openDialog(s);
        d->findChild<QLineEdit*>("nameController")->setText("  Blue Leaf  ");
        d->findChild<QPushButton*>("save")->click();
        QTRY_COMPARE(Notice::last().text, QString("Brand saved successfully"));
        QCOMPARE(Notice::last().kind, NoticeKind::Success);
        const Rows rows = env.query("SELECT name, description FROM product_brands");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("name").toString(), QString("Blue Leaf"));
        // The description was left untouched, and it is stored as empty text; the register then
        // shows a dash for it.
        QCOMPARE(rows.first().value("description").toString(), QString(""));
        // The reload shows every row although the search still holds text.
        QTRY_COMPARE(shownNames(s), QStringList{"Blue Leaf"});
        QCOMPARE(BrandsScreenState::descriptionText(s->frame()->rows().shown().first()), QString("-"));
    }

    // Renames a brand through the dialog and compares the id as well as the count, which tells an
    // update from a delete followed by an insert.
    void rowClickEditsSameRow()
    {
        TestEnv env;
        const qint64 id = env.insert("product_brands", {{"name", "Blue Leaf"}, {"description", "leaf tea"}});
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<BrandsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        clickCell(s->frame(), 0, 1);
        BrandDialog* d = openDialog(s);
        QVERIFY(d);
        QVERIFY(d->isEdit());
        QCOMPARE(d->findChild<QPlainTextEdit*>("descriptionController")->toPlainText(), QString("leaf tea"));
        d->findChild<QLineEdit*>("nameController")->setText("Green Leaf");
        d->findChild<QPushButton*>("update")->click();
        QTRY_COMPARE(shownNames(s), QStringList{"Green Leaf"});
        const Rows rows = env.query("SELECT id, name FROM product_brands");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id").toLongLong(), id);
    }

    // "leaf" finds Blue Leaf by its name and Chai Co by the "LEAF" in its description, whatever
    // the case. Kisan has it in neither. Chai Co was stored later and so comes first.
    void search()
    {
        TestEnv env;
        env.insert("product_brands", {{"name", "Blue Leaf"}, {"description", QVariant()}});
        env.insert("product_brands", {{"name", "Chai Co"}, {"description", "Assam LEAF tea"}});
        env.insert("product_brands", {{"name", "Kisan"}, {"description", ""}});
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<BrandsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        // The names are compared on the next line without any waiting, so the filter has to run
        // within setText().
        s->frame()->searchField()->setText("leaf");
        QCOMPARE(shownNames(s), (QStringList{"Chai Co", "Blue Leaf"}));
        s->frame()->searchField()->setText("nothing");
        QCOMPARE(s->frame()->emptyLabel()->text(), QString("No brands found."));
    }

    // A brand that a product still carries must survive the delete, and an unused one must go.
    void deleteChecks_data()
    {
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("notice");
        QTest::newRow("carried by a product") << true << "Delete failed";
        QTest::newRow("unused") << false << "Brand deleted";
    }
    void deleteChecks()
    {
        QFETCH(bool, used);
        QFETCH(QString, notice);
        TestEnv env;
        const qint64 id = env.insert("product_brands", {{"name", "Blue Leaf"}});
        // The product's brand_id is the only difference between the two cases.
        if (used)
            env.insert("products", {{"name", "Tea"}, {"brand_id", id}});
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<BrandsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        QVERIFY(clickAction(s->frame(), 0, "deleteBrand"));
        // Dialogs are matched by visibility as well as name, so one that is already closed but
        // still a child of the window is not pressed.
        for (QDialog* d : stage.window.findChildren<QDialog*>("confirmDialog"))
            if (d->isVisible())
                d->findChild<QPushButton*>("delete")->click();
        QTRY_COMPARE(Notice::last().text, notice);
        QCOMPARE(env.query("SELECT id FROM product_brands").size(), used ? 1 : 0);
    }
};

QTEST_MAIN(TestBrands)
#include "tst_brands.moc"

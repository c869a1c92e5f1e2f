/*
 * Tests how charges are displayed, entered, searched and deleted. The display rules are checked
 * directly on small rows, while the form and the register run on a stage over a TestEnv database.
 * That database already holds six charges, and the edit, search and delete tests depend on them,
 * so a change to those starting rows changes the numbers expected here. Form tests end by reading
 * the charges table, since the stored types matter as much as the values.
 */
#include "ui/navigator.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/masters/charge_form_screen.h"
#include "views/masters/charges_screen.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <limits>

#include "support/register_cells.h"

namespace {

// Picks an entry by its visible text and reports it as a user's choice, because setCurrentIndex()
// alone does not send activated(). A failed QVERIFY leaves only this helper: the test is marked as
// failed, but the caller carries on.
void choose(QWidget* form, const char* combo, const QString& text)
{
    auto* c = form->findChild<QComboBox*>(QString::fromLatin1(combo));
    QVERIFY(c);
    const int i = c->findText(text);
    QVERIFY(i >= 0);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Lists the names that the filter let through, in the order shown.
QStringList shownNames(ChargesScreen* s)
{
    QStringList names;
    for (const Row& r : s->frame()->rows().shown())
        names << r.value("name").toString();
    return names;
}

} // namespace

class TestCharges : public QObject {
    Q_OBJECT
private slots:
    // The last notice is shared between tests, so it is cleared before each one.
    void init() { Notice::resetLast(); }

    // Only "Percentage" puts a sign after the number; any other type here, even an empty one, puts
    // ₹ before it. The number keeps its plain form, so 5.0 stays "5.0" and is not padded to two
    // decimals.
    void valueDisplay_data()
    {
        QTest::addColumn<QString>("valueType");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("percentage") << "Percentage" << QVariant(2.5) << "2.5%";
        QTest::newRow("per bag keeps plain text") << "Per_Bag" << QVariant(5.0) << "₹5.0";
        QTest::newRow("fixed amount") << "Fixed_Amount" << QVariant(120.75) << "₹120.75";
        QTest::newRow("per quintal negative") << "Per_Quintal" << QVariant(-3.0) << "₹-3.0";
        QTest::newRow("no value type") << "" << QVariant(1.0) << "₹1.0";
    }
    void valueDisplay()
    {
        QFETCH(QString, valueType);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QCOMPARE(ChargesScreenState::defaultValueText(Row{{"value_type", valueType}, {"default_value", value}}), shown);
    }

    // Both tests are strict. "addition" in small letters or a missing type is not an addition, and
    // is_active counts as on for the number 1 or true but not for the text "1".
    void effectsAndStatus()
    {
        QVERIFY(ChargesScreenState::isAddition(Row{{"type", "Addition"}}));
        QVERIFY(!ChargesScreenState::isAddition(Row{{"type", "addition"}}));
        QVERIFY(!ChargesScreenState::isAddition(Row{}));
        QVERIFY(ChargesScreenState::isActive(Row{{"is_active", 1}}));
        QVERIFY(ChargesScreenState::isActive(Row{{"is_active", true}}));
        QVERIFY(!ChargesScreenState::isActive(Row{{"is_active", "1"}}));
        QCOMPARE(ChargesScreenState::formatValueType("Fixed_Amount"), QString("Fixed Amount"));
    }

    // A new form starts with "Addition (+)" already chosen but has no value type, so saving at
    // once complains about the name and the value type and not about the type.
    void newChargeNeedsValueType()
    {
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<ChargeFormScreen>();
        QCOMPARE(form->findChild<QComboBox*>("selectedType")->currentText(), QString("Addition (+)"));
        form->findChild<QPushButton*>("saveCharge")->click();
        QCOMPARE(form->findChild<QLabel*>("nameControllerError")->text(), QString("Name is required"));
        QCOMPARE(form->findChild<QLabel*>("selectedValueTypeError")->text(), QString("Required"));
        settle();
        QVERIFY(!stage.returned);
    }

    // The default value is read as a number: unreadable and empty give 0, anything else as typed.
    void defaultValueReading_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // NaN is only a marker in this table: it says that the text is refused and nothing is
        // stored.
        QTest::newRow("letters refused") << "abc" << std::numeric_limits<double>::quiet_NaN();
        // The comma is taken as digit grouping, so "1,250" is stored as 1250 and not cut off at 1.
        QTest::newRow("digit grouping") << "1,250" << 1250.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("negative") << "-4" << -4.0;
        QTest::newRow("over a hundred") << "150" << 150.0;
    }
    // Fills in a complete charge apart from the default value, so that this value alone decides
    // whether the save goes through.
    void defaultValueReading()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<ChargeFormScreen>();
        // The blanks around the name are trimmed on saving; the queries below look for 'Gunny
        // Cost' without them.
        form->findChild<QLineEdit*>("nameController")->setText(" Gunny Cost ");
        choose(form, "selectedType", "Deduction (-)");
        choose(form, "selectedValueType", "Per Bag");
        form->findChild<QCheckBox*>("isActive")->setChecked(false);
        auto* value = form->findChild<QLineEdit*>("defaultValueController");
        value->setText(typed);
        // Enter in the default value saves.
        QTest::keyClick(value, Qt::Key_Return);
        // NaN is not equal to anything, itself included, so the marker has to be recognised with
        // isnan() and not by comparison.
        if (std::isnan(stored)) { // text that is not a number: refused at the field, nothing saved
            QCOMPARE(form->findChild<QLabel*>("defaultValueControllerError")->text(), QString("Enter a valid amount"));
            settle();
            QVERIFY(!stage.returned);
            QVERIFY(env.query("SELECT * FROM charges WHERE name = 'Gunny Cost'").isEmpty());
            return;
        }
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QString("Charge saved successfully!"));
        const Rows rows = env.query("SELECT * FROM charges WHERE name = 'Gunny Cost'");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("type").toString(), QString("Deduction"));
        QCOMPARE(rows.first().value("value_type").toString(), QString("Per_Bag"));
        QCOMPARE(rows.first().value("default_value").typeId(), QMetaType::Double);
        QCOMPARE(rows.first().value("default_value").toDouble(), stored);
        QCOMPARE(rows.first().value("is_active").toLongLong(), 0);
    }

    // Edits one of the charges that the database starts with. The count before and after shows
    // that the row was updated and no second one added.
    void editKeepsIdAndTextOneIsOff()
    {
        TestEnv env;
        const qint64 before = env.query("SELECT COUNT(*) AS n FROM charges").first().value("n").toLongLong();
        Row row = env.query("SELECT * FROM charges WHERE id = 4").first();
        // Replaces the number by the text "1", which does not count as active. The box therefore
        // starts unchecked, and saving writes 0.
        row.insert("is_active", "1");
        ScreenStage stage;
        auto* form = stage.push<ChargeFormScreen>(row);
        QVERIFY(!form->findChild<QCheckBox*>("isActive")->isChecked());
        QCOMPARE(form->findChild<QComboBox*>("selectedValueType")->currentText(), QString("Per Bag"));
        QCOMPARE(form->findChild<QLineEdit*>("defaultValueController")->text(), QString("5.0"));
        form->findChild<QLineEdit*>("defaultValueController")->setText("6");
        form->findChild<QPushButton*>("saveCharge")->click();
        QTRY_VERIFY(stage.returned);
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM charges").first().value("n").toLongLong(), before);
        const Row saved = env.query("SELECT * FROM charges WHERE id = 4").first();
        QCOMPARE(saved.value("default_value").toDouble(), 6.0);
        QCOMPARE(saved.value("is_active").toLongLong(), 0);
    }

    // The six starting charges split into five that match "add" and one that matches "ded". "Cash
    // Discount (Kasar)" has no "ded" in its name, so the search reaches beyond the name.
    void registerSearch()
    {
        TestEnv env;
        ScreenStage stage;
        auto* s = new ChargesScreen;
        stage.nav->push(s);
        QTRY_VERIFY(!s->frame()->isLoading());
        QCOMPARE(shownNames(s).size(), 6);
        s->frame()->searchField()->setText("ded");
        QCOMPARE(shownNames(s), QStringList{"Cash Discount (Kasar)"});
        s->frame()->searchField()->setText("add");
        QCOMPARE(shownNames(s).size(), 5);
        s->frame()->searchField()->setText("no such charge");
        QCOMPARE(s->frame()->emptyLabel()->text(), QString("No charges found."));
    }

    void deleteCharge()
    {
        TestEnv env;
        ScreenStage stage;
        auto* s = new ChargesScreen;
        stage.nav->push(s);
        QTRY_VERIFY(!s->frame()->isLoading());
        // The id is read before the delete, while the row is still there; afterwards it is the
        // only handle for checking the tables.
        const qint64 id = s->frame()->rows().shown().first().value("id").toLongLong();
        QVERIFY(clickAction(s->frame(), 0, "deleteCharge"));
        // Presses delete only in a dialog that is on screen, as closed ones may still hang under
        // the window.
        for (QDialog* d : stage.window.findChildren<QDialog*>("confirmDialog"))
            if (d->isVisible())
                d->findChild<QPushButton*>("delete")->click();
        QTRY_COMPARE(Notice::last().text, QString("Charge deleted"));
        QCOMPARE(env.query("SELECT id FROM charges WHERE id = ?", {id}).size(), 0);
        // The same id must also be absent from mandi_charges, so the check covers both tables.
        QCOMPARE(env.query("SELECT id FROM mandi_charges WHERE id = ?", {id}).size(), 0);
    }
};

QTEST_MAIN(TestCharges)
#include "tst_charges.moc"

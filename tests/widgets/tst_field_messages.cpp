/*
 * Drives real forms and dialogs through the life of a field's error message. The data rows name a
 * form and a field; openForm builds that form on the stage and hands back the entry and its Save
 * button, typeOver enters text by key events, and fieldOf finds the FormField that holds the
 * message. Two further tests cover what the table cannot: a check that reads two fields, built on
 * a bare FormFrame, and a drop-down, whose choice arrives by another signal.
 */
#include "services/bounds.h"
#include "services/mandi_service.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/admin/financial_years_screen.h"
#include "views/inventory/transfer_form_screen.h"
#include "views/mandi/bag_type_dialog.h"
#include "views/mandi/weighbridge_form_screen.h"
#include "views/masters/brand_dialog.h"
#include "views/masters/category_form_screen.h"
#include "views/masters/charge_form_screen.h"
#include "widgets/form_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

// A field's red message stands for the field's present value once Save has
// judged it: mended, it goes at once; spoilt again, it comes back. Before
// the first Save a field shows nothing, whatever is typed.

namespace {

// The form under test, open on the stage: the judged entry and its Save.
struct OpenForm {
    // Both pointers stay null when the form fails to load or a name matches no child, so callers
    // must check them before use.
    QLineEdit* edit = nullptr;
    QPushButton* save = nullptr;
};

// Pushes the screen and waits up to five seconds for its frame to finish loading, returning null
// if it does not. A screen without a FormFrame is returned at once.
template <typename Screen>
QWidget* pushedForm(ScreenStage& stage)
{
    auto* screen = stage.push<Screen>();
    // The type of screen depends on the template parameter, so the template keyword is needed for
    // findChild<...> to parse.
    auto* frame = screen->template findChild<FormFrame*>();
    if (frame && !QTest::qWaitFor([frame] { return !frame->isLoading(); }, 5000))
        return nullptr;
    return screen;
}

OpenForm openForm(const QString& form, const QString& field, ScreenStage& stage)
{
    QWidget* holder = nullptr;
    // The dialogs keep this default name for their button; each full screen replaces it with its
    // own.
    QString save = QStringLiteral("save");
    if (form == QLatin1String("category")) {
        holder = pushedForm<CategoryFormScreen>(stage);
        save = QStringLiteral("saveCategory");
    } else if (form == QLatin1String("charge")) {
        holder = pushedForm<ChargeFormScreen>(stage);
        save = QStringLiteral("saveCharge");
    } else if (form == QLatin1String("weighbridge")) {
        holder = pushedForm<WeighbridgeFormScreen>(stage);
        save = QStringLiteral("saveSlip");
    } else if (form == QLatin1String("transfer")) {
        holder = pushedForm<TransferFormScreen>(stage);
        // The quantity entry belongs to a line row, which may appear only after the frame has
        // stopped loading, so the field itself is waited for too.
        if (!holder || !QTest::qWaitFor([holder, field] { return holder->findChild<QLineEdit*>(field) != nullptr; }, 5000))
            return {};
        save = QStringLiteral("recordTransfer");
    } else {
        // A dialog needs a parent on the stage, so a blank page is pushed to carry it.
        auto* base = new QWidget;
        stage.pushScreen(base);
        QDialog* dialog = nullptr;
        // Any form name not matched above or here ends in the financial year dialog, so a misspelt
        // name in the table opens that one. The callbacks are empty: an accepted save would record
        // nothing.
        if (form == QLatin1String("brand dialog"))
            dialog = new BrandDialog(std::nullopt, [](const Row&) {}, base);
        else if (form == QLatin1String("bag type dialog"))
            dialog = new BagTypeDialog(std::nullopt, [](const Row&, std::optional<qint64>) {}, base);
        else
            dialog = new AddFinancialYearDialog(QDate(2026, 5, 1), [](const QString&, const QString&, const QString&) {}, base);
        // open() returns at once, whereas exec() would block here in its own event loop until the
        // dialog closed.
        dialog->open();
        holder = dialog;
    }
    if (!holder)
        return {};
    return {holder->findChild<QLineEdit*>(field), holder->findChild<QPushButton*>(save)};
}

// Relies on the entry being a direct child of its FormField; with any widget between them the cast
// gives null. The edit itself must not be null.
FormField* fieldOf(QLineEdit* edit)
{
    return qobject_cast<FormField*>(edit->parentWidget());
}

// Typed as a clerk types: the whole entry selected and typed over.
void typeOver(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    // keyClicks with an empty text would send no key and leave the old entry standing, so
    // Backspace deletes the selection instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

class TestFieldMessages : public QObject {
    Q_OBJECT
private slots:
    void init() { Notice::resetLast(); }

    void messageFollowsTheValue_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("mended");
        QTest::addColumn<QString>("message");
        // The expected text is asked of a default-constructed state instead of being copied here,
        // so rewording the message does not break this row.
        QTest::newRow("master form, required name") << "category" << "nameController" << "" << "Grocery"
                                                    << CategoryFormScreenState().nameError();
        QTest::newRow("figure check on an amount") << "charge" << "defaultValueController" << "12x" << "12"
                                                   << Bounds::amountText("12x");
        QTest::newRow("weighbridge tare below zero") << "weighbridge" << "tareController" << "-50" << "40"
                                                     << QString::fromUtf8(Weighbridge::kNegativeWeight);
        QTest::newRow("line row quantity") << "transfer" << "qtyCtrl_0" << "0" << "2" << "Must be > 0";
        // Two spaces are not an empty text, yet they must count as a missing name.
        QTest::newRow("dialog, required name") << "brand dialog" << "nameController" << "  " << "Tata"
                                               << "Name is required";
        // The second character is the letter o, not a zero, so the entry looks like 10 but is no
        // number.
        QTest::newRow("dialog, rate") << "bag type dialog" << "commissionController" << "1o" << "10"
                                      << Bounds::rateText("1o");
        QTest::newRow("dialog, year's name") << "year dialog" << "nameController" << "" << "2026-2027" << "Required";
    }
    void messageFollowsTheValue()
    {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, bad);
        QFETCH(QString, mended);
        QFETCH(QString, message);
        // An empty expected message would let the comparisons after Save pass with no message
        // shown at all.
        QVERIFY(!message.isEmpty());
        // Declared before the stage so that it is destroyed after it: the screens go first, then
        // the environment they were opened in.
        TestEnv env;
        ScreenStage stage;
        const OpenForm f = openForm(form, field, stage);
        QVERIFY(f.edit);
        QVERIFY(f.save);
        FormField* box = fieldOf(f.edit);
        QVERIFY(box);

        // Not judged yet: a wrong value shows nothing.
        typeOver(f.edit, bad);
        // Proves the keys arrived whole. If the entry dropped the x of "12x", the value would be a
        // good one and the rest would test nothing.
        QCOMPARE(f.edit->text(), bad);
        QCOMPARE(box->errorText(), QString());

        f.save->click();
        QCOMPARE(box->errorText(), message);

        typeOver(f.edit, mended);
        QCOMPARE(box->errorText(), QString());
        // isHidden() reads the label's own hidden flag, so the result does not depend on whether
        // its window is on screen.
        QVERIFY(box->errorLabel()->isHidden());
        QVERIFY(!box->input()->property("error").toBool());

        typeOver(f.edit, bad);
        QCOMPARE(box->errorText(), message);
        QVERIFY(box->input()->property("error").toBool());

        // Mended again, and it stays so after the event loop has run.
        typeOver(f.edit, mended);
        settle();
        QCOMPARE(box->errorText(), QString());
    }

    // A check may read another field than its own; a field no Save has
    // judged stays quiet while its neighbour is rechecked.
    void recheckReadsTheWholeForm()
    {
        ScreenStage stage;
        auto* screen = new QWidget;
        auto* form = new FormFrame(QStringLiteral("Pair"), true, 800, screen);
        FormField* low = form->lineEdit(QStringLiteral("low"), QStringLiteral("Low"));
        FormField* high = form->lineEdit(QStringLiteral("high"), QStringLiteral("High"));
        form->addRow({low, high});
        // The check sits on high but also reads low. With low at 5, a high of 3 gives "Below low",
        // 7 clears it and 4 brings it back.
        form->addCheck(high, [low, high] {
            return high->lineEdit()->text().toInt() < low->lineEdit()->text().toInt() ? QStringLiteral("Below low")
                                                                                       : QString();
        });
        form->setLoading(false);
        stage.pushScreen(screen);

        low->lineEdit()->setText(QStringLiteral("5"));
        high->lineEdit()->setText(QStringLiteral("3"));
        QCOMPARE(high->errorText(), QString());
        // validate() stands in for Save here: it fails on 3 < 5 and marks the fields present as
        // judged, so later changes are rechecked as they are typed.
        QVERIFY(!form->validate());
        QCOMPARE(high->errorText(), QStringLiteral("Below low"));
        high->lineEdit()->setText(QStringLiteral("7"));
        QCOMPARE(high->errorText(), QString());
        high->lineEdit()->setText(QStringLiteral("4"));
        QCOMPARE(high->errorText(), QStringLiteral("Below low"));

        // A field added after Save is not judged by a neighbour's change.
        FormField* late = form->lineEdit(QStringLiteral("late"), QStringLiteral("Late"));
        form->addWidget(late);
        form->addCheck(late, [late] { return late->lineEdit()->text().isEmpty() ? QStringLiteral("Required") : QString(); });
        // This change triggers a recheck while late is empty and would fail its own check, yet
        // late must stay quiet.
        high->lineEdit()->setText(QStringLiteral("9"));
        QCOMPARE(high->errorText(), QString());
        QCOMPARE(late->errorText(), QString());
        QVERIFY(!late->isJudged());
    }

    // A drop-down's form takes its choice on activated, after the change of
    // text: the message still follows the choice made.
    void dropDownChoiceClearsItsMessage()
    {
        TestEnv env;
        ScreenStage stage;
        auto* screen = pushedForm<CategoryFormScreen>(stage);
        QVERIFY(screen);
        auto* type = screen->findChild<QComboBox*>(QStringLiteral("selectedType"));
        QVERIFY(type);
        FormField* box = qobject_cast<FormField*>(type->parentWidget());
        QVERIFY(box);
        // Index -1 leaves the box with no choice, which Save has to refuse.
        type->setCurrentIndex(-1);
        screen->findChild<QPushButton*>(QStringLiteral("saveCategory"))->click();
        const QString message = box->errorText();
        QVERIFY(!message.isEmpty());
        type->setFocus();
        // A key press goes the way of a user's choice and so emits activated, which
        // setCurrentIndex() would not. The message may clear a little later, hence the retrying
        // comparison.
        QTest::keyClick(type, Qt::Key_Down);
        QTRY_COMPARE(box->errorText(), QString());
    }
};

QTEST_MAIN(TestFieldMessages)
#include "tst_field_messages.moc"

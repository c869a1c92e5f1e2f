/*
 * Drives a form from the outside, as a user would: typing into its one field, clicking save or
 * pressing Enter, then answering the save by hand. Each Fixture puts the form on a navigator above
 * a blank screen and keeps the promise behind a save, so a test decides when and how the write
 * ends. A case therefore starts a save first, answers it next, and then waits on the event loop
 * for the notice, the closing or the re-enabled button. Smaller cases check the field rules, id
 * parsing and the pick box alone.
 */
#include "ui/navigator.h"
#include "services/database_handle.h"
#include "support/screen_stage.h"
#include "ui/notice.h"
#include "widgets/form_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QtTest>

// Lets an Outcome travel inside a QVariant, which the "answer" column of saveOutcomes_data and its
// QFETCH rely on.
Q_DECLARE_METATYPE(Outcome)

namespace {

// A navigator with a base screen and, on top, a screen holding one form with a name field.
struct Fixture : ScreenStage {
    QWidget* screen;
    FormFrame* form;
    FormField* name;
    QPushButton* save;
    // Null until a save passes both guards in the save handler. The fixture owns it, and deleting
    // a null pointer in the destructor is harmless when no save was made.
    QPromise<Outcome>* pending = nullptr;
    int saves = 0;
    Fixture() : ScreenStage(BlankBase, QSize(1000, 700))
    {
        screen = new QWidget;
        form = new FormFrame(QStringLiteral("New Thing"), true, 800, screen);
        name = form->lineEdit(QStringLiteral("nameController"), QStringLiteral("Name *"));
        form->addWidget(name);
        // A check returns its message when the field is wrong and an empty string when it is fine.
        form->addCheck(name, [this] { return name->lineEdit()->text().isEmpty() ? QStringLiteral("Name is required") : QString(); });
        save = form->saveButton(QStringLiteral("SAVE THING"), [this] {
            // Validation comes first, so a form with a wrong field never enters the saving state.
            // beginSave then refuses while an earlier save is unanswered, which keeps the count
            // below at one.
            if (!form->validate() || !form->beginSave())
                return;
            ++saves;
            pending = new QPromise<Outcome>;
            // Started but not finished: the form gets a running future and stays busy until
            // answer() is called.
            pending->start();
            form->finishSave(pending->future(), QStringLiteral("Thing saved!"));
        });
        form->addButtonRight(save);
        form->saveOnEnter(name->lineEdit());
        form->setLoading(false);
        pushScreen(screen);
    }
    ~Fixture() { delete pending; }
    // Needs a save already under way, since pending is dereferenced unchecked. The form reacts
    // through the event loop, so callers wait with QTRY afterwards.
    void answer(const Outcome& r)
    {
        pending->addResult(r);
        pending->finish();
    }
};

} // namespace

class TestFormFrame : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so a notice left by one case cannot
    // satisfy another's wait on Notice::last().
    void init() { Notice::resetLast(); }

    void checksRunInOrder()
    {
        FormChecks checks;
        // The checks capture these by reference, so one FormChecks is run against changing values:
        // first only a is empty, then both, then neither.
        QString a, b = QStringLiteral("x");
        checks.add(QStringLiteral("a"), [&a] { return a.isEmpty() ? QStringLiteral("Required") : QString(); });
        checks.add(QStringLiteral("b"), [&b] { return b.isEmpty() ? QStringLiteral("Name is required") : QString(); });
        QCOMPARE(checks.run(), (QList<QPair<QString, QString>>{{"a", "Required"}}));
        b.clear();
        QCOMPARE(checks.run().size(), 2);
        a = b = QStringLiteral("ok");
        QVERIFY(checks.run().isEmpty());
    }

    void idFromText_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << QVariant(qint64(7)) << true << qint64(7);
        QTest::newRow("digits") << QVariant(QStringLiteral("12")) << true << qint64(12);
        QTest::newRow("letters") << QVariant(QStringLiteral("x1")) << false << qint64(0);
        // A real is refused even when it is whole, unlike the integer 7 above.
        QTest::newRow("whole real") << QVariant(7.0) << false << qint64(0);
        QTest::newRow("null") << QVariant() << false << qint64(0);
    }
    void idFromText()
    {
        QFETCH(QVariant, id);
        QFETCH(bool, isSet);
        QFETCH(qint64, value);
        const auto got = ::idFromText(id);
        QCOMPARE(got.has_value(), isSet);
        if (isSet)
            QCOMPARE(*got, value);
    }

    void messageShowsOnlyWhenSaving()
    {
        Fixture f;
        // The error label is named after the key given to lineEdit, "nameController", with "Error"
        // added.
        auto* error = f.form->findChild<QLabel*>(QStringLiteral("nameControllerError"));
        QVERIFY(error->isHidden());
        f.save->click();
        QVERIFY(!error->isHidden());
        QCOMPARE(error->text(), QStringLiteral("Name is required"));
        QCOMPARE(f.saves, 0);
        f.name->lineEdit()->setText(QStringLiteral("ok"));
        QVERIFY(error->isHidden()); // mended: gone without another save
        f.save->click();
        QVERIFY(error->isHidden());
        QCOMPARE(f.saves, 1);
    }

    void oneSaveAtATime()
    {
        Fixture f;
        f.name->lineEdit()->setText(QStringLiteral("ok"));
        QTest::keyClick(f.name->lineEdit(), Qt::Key_Return);
        QVERIFY(f.form->isSaving());
        QVERIFY(!f.save->isEnabled());
        QVERIFY(f.save->text().isEmpty());
        // Both the second Enter and requestSave arrive while the first save is unanswered, so the
        // count must stay at 1.
        QTest::keyClick(f.name->lineEdit(), Qt::Key_Return);
        f.form->requestSave();
        QCOMPARE(f.saves, 1);
        // A failure keeps the form open, so the button's return to its enabled state and its text
        // can be seen.
        f.answer(Outcome::failed({}));
        QTRY_VERIFY(!f.form->isSaving());
        QVERIFY(f.save->isEnabled());
        QCOMPARE(f.save->text(), QStringLiteral("SAVE THING"));
    }

    void saveOutcomes_data()
    {
        QTest::addColumn<Outcome>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("notice");
        // A done save hands back the saved row's id (its register makes it current), else true.
        QTest::addColumn<QVariant>("result");
        QTest::newRow("done") << Outcome::done(7) << true << "Thing saved!" << QVariant(qlonglong(7));
        // The form's own success text wins over the message carried by the outcome.
        QTest::newRow("done with a message of its own")
            << Outcome::done(7, "Saved successfully") << true << "Thing saved!" << QVariant(qlonglong(7));
        QTest::newRow("done naming no row") << Outcome::done() << true << "Thing saved!" << QVariant(true);
        QTest::newRow("refused") << Outcome::refused("Name already used") << false << "Name already used" << QVariant();
        QTest::newRow("failed with message")
            << Outcome::failed("Error: x") << false << "Error: x" << QVariant();
        QTest::newRow("failed without message") << Outcome::failed({}) << false << "Failed to save" << QVariant();
    }
    void saveOutcomes()
    {
        QFETCH(Outcome, answer);
        QFETCH(bool, closes);
        Fixture f;
        // Turns null if the screen is destroyed, so a refused or failed save can prove that the
        // screen is still there.
        QPointer<QWidget> screen(f.screen);
        f.name->lineEdit()->setText(QStringLiteral("kept"));
        f.save->click();
        f.answer(answer);
        QTRY_VERIFY(!Notice::last().text.isEmpty());
        QTEST(Notice::last().text, "notice");
        QCOMPARE(Notice::last().kind, closes ? NoticeKind::Success : NoticeKind::Error);
        QCOMPARE(f.returned, closes);
        if (closes) {
            QFETCH(QVariant, result);
            QCOMPARE(f.result, result);
            // QVariant compares numbers across types, so an int 7 would equal a qlonglong 7; the
            // type needs its own check.
            QCOMPARE(f.result.typeId(), result.typeId());
            QVERIFY(f.result.toBool()); // the registers that reload only after a save read it so
            QCOMPARE(Navigator::savedId(f.result).value_or(0), answer.id);
        } else {
            QVERIFY(screen);
            QCOMPARE(f.name->lineEdit()->text(), QStringLiteral("kept"));
            QVERIFY(!f.form->isSaving());
        }
    }

    void thrownFailureIsReported()
    {
        Fixture f;
        f.name->lineEdit()->setText(QStringLiteral("ok"));
        f.save->click();
        // The write ends in an exception instead of an Outcome. It must surface as an error notice
        // with the "Error: " prefix and leave the form open and no longer saving.
        f.pending->setException(DatabaseError(QStringLiteral("unable to open database file")));
        f.pending->finish();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Error: unable to open database file"));
        QVERIFY(!f.returned);
        QVERIFY(!f.form->isSaving());
    }

    void closingNeverPopsAnotherScreen()
    {
        Fixture f;
        FormFrame loose(QStringLiteral("Loose"));
        loose.closeWith(true); // not on the stack: nothing happens
        // Two screens: the blank base and the fixture's. Closing the loose form must not pop
        // either.
        QCOMPARE(f.nav->count(), 2);
        QVERIFY(!f.returned);
        f.form->closeWith(true);
        QCOMPARE(f.nav->count(), 1);
        QCOMPARE(f.result, QVariant(true));
    }

    void pickBoxShowsPlaceholderOrValue()
    {
        PickBox box(QStringLiteral("Select Group"), QString());
        QCOMPARE(box.shownText(), QStringLiteral("Select Group"));
        box.setValue(QStringLiteral("Sundry Debtors"));
        QCOMPARE(box.shownText(), QStringLiteral("Sundry Debtors"));
        // nullopt clears the value, so the placeholder shows again, as it did for the empty string
        // given at construction.
        box.setValue(std::nullopt);
        QCOMPARE(box.shownText(), QStringLiteral("Select Group"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after the
// class.
QTEST_MAIN(TestFormFrame)
#include "tst_form_frame.moc"

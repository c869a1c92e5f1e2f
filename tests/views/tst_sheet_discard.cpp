// A dialog or sheet a clerk types into asks "Discard changes?" before its
// way out throws the typing away, "Keep editing" holding the focus so that
// Enter keeps the work. One left as it opened (with its pre-filled figure)
// closes at once, and one whose save went through closes without asking.
#include "support/discard_question.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/keyboard_nav.h"
#include "ui/overlay_host.h"
#include "views/admin/communications_screen.h"
#include "views/admin/financial_years_screen.h"
#include "views/hr/payroll_dialogs.h"
#include "views/masters/brand_dialog.h"
#include "views/pos/pos_register_screen.h"
#include "views/sales/sales_screen.h"
#include "views/tax/eway_tracker_screen.h"
#include "widgets/register_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Gives the class and object name as one string, such as "QPushButton keepEditing", so that a
// failed comparison of the focus prints which widget held it. A null widget reads "nothing".
QString nameOf(const QWidget* w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() : QStringLiteral("nothing");
}

// Keys as a clerk's hands give them: one each pass of the event loop, each to
// whatever has the focus by then.
void typeKeys(const QList<Qt::Key>& keys)
{
    // Only starts the typing and returns before any key is sent, so a caller has to run the event
    // loop afterwards, as the QTRY macros do. One key takes two timeouts: the first presses it,
    // the second finds the list empty and deletes the timer.
    auto* hands = new QTimer(qApp);
    hands->setInterval(0);
    // Shared, because the timer's lambda outlives this call and has to take keys off the same list
    // at each timeout.
    auto left = std::make_shared<QList<Qt::Key>>(keys);
    QObject::connect(hands, &QTimer::timeout, hands, [hands, left] {
        if (left->isEmpty()) {
            hands->deleteLater();
            return;
        }
        const Qt::Key key = left->takeFirst();
        // The focus is looked up anew for each key, so a key may land on a widget that the one
        // before it opened. A key whose turn comes while nothing has the focus is dropped, not
        // held back.
        if (QWidget* at = QApplication::focusWidget())
            QTest::keyClick(at, key);
    });
    hands->start();
}

// The tests read the result as a yes or no: null means that no question is up over the window.
OverlayHost* question(const QWidget* window)
{
    return discardQuestion(window);
}

// Finds a button by its exact, case-sensitive caption at any depth below the widget. Hidden
// buttons are passed over, and null means that no visible one matched.
QPushButton* buttonTitled(const QWidget* in, const QString& text)
{
    for (auto* b : in->findChildren<QPushButton*>()) {
        if (b->isVisible() && b->text() == text)
            return b;
    }
    return nullptr;
}

// Reads a line edit and a combo box alike as text, so that one typed string can be compared with
// either. Any other widget reads as empty.
QString valueOf(const QWidget* field)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentText();
    return QString();
}

// A dialog as a test meets it: where the clerk types, the way out it
// offers, its save, and whether it has gone.
struct Opened {
    // Weak pointers, since a dialog may be deleted on closing while the test still holds this
    // struct; they turn null instead of dangling.
    QPointer<QWidget> dialog;
    QPointer<QWidget> field;
    // May return before anything has happened, as Escape is only queued, so a test waits for the
    // outcome after calling it.
    std::function<void()> leave;
    std::function<void()> save;
    std::function<bool()> closed;
};

using Opener = std::function<Opened(TestEnv&, ScreenStage&)>;

// A page pushed for a dialog to open over.
QWidget* page(ScreenStage& stage)
{
    auto* p = new QWidget;
    stage.nav->push(p);
    return p;
}

void escape()
{
    typeKeys({Qt::Key_Escape});
}

// A missing button fails the test but returns from this function alone, before the click on null.
// The caller goes on, so a test has to check currentTestFailed() itself.
void click(const QPointer<QWidget>& in, const QString& name)
{
    QPushButton* b = in ? shownButton(in, name) : nullptr;
    QVERIFY2(b, qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// An overlay dialog: closed once hidden or gone; left by Escape.
Opened overlay(QWidget* dialog, const QString& field, const QString& saveName)
{
    Opened o;
    o.dialog = dialog;
    // Null if the dialog has no child of that name; changedAsks() checks for this before it types.
    o.field = dialog->findChild<QWidget*>(field);
    o.leave = escape;
    // The closures below hold this weak pointer, not the raw one, because closed() is still asked
    // once the dialog may be gone.
    QPointer<QWidget> d(dialog);
    o.save = [d, saveName] { click(d, saveName); };
    o.closed = [d] { return !d || !d->isVisible(); };
    return o;
}

// Maps each dialog name to the steps that open it with the data it needs. The names have to match
// those in addRows() letter for letter: an unknown one yields an empty function, which throws when
// called.
const QHash<QString, Opener>& openers()
{
    static const QHash<QString, Opener> o{
        {"receive payment",
         [](TestEnv& env, ScreenStage& stage) {
             // A credit sale of 400 with nothing paid leaves 400 due, so the 250 the test types is
             // a part payment.
             const qint64 party = env.insert("accounts", {{"name", "Ramesh Traders"}, {"type", "Customer"}, {"current_balance", 400.0}});
             const qint64 id = env.insert("transactions", {{"type", "Sale"}, {"account_id", party}, {"invoice_no", "N-1"},
                                                           {"date", "2026-01-05"}, {"total_amount", 400.0},
                                                           {"amount_paid", 0.0}, {"payment_method", "Credit"}});
             auto* screen = stage.push<SalesScreen>();
             // QTRY_VERIFY leaves by a plain return, which a function returning Opened can't
             // contain, hence the void lambda called on the spot. The wait comes first because the
             // next line looks the sale up among the loaded rows.
             [&] { QTRY_VERIFY(!screen->frame()->isLoading()); }();
             auto* dialog = screen->showPaymentDialog(screen->frame()->rows().shown().at(rowOf(screen, id)));
             Opened opened = overlay(dialog, QStringLiteral("amountController"), QStringLiteral("receiveNow"));
             // Escape does not close it: Cancel is its way out.
             QPointer<QWidget> d(dialog);
             opened.leave = [d] { click(d, QStringLiteral("cancel")); };
             return opened;
         }},
        {"wallet recharge",
         [](TestEnv&, ScreenStage& stage) {
             auto* sheet = new RechargeSheet([](double) {}, page(stage));
             sheet->open();
             return overlay(sheet, QStringLiteral("amountController"), QStringLiteral("proceedToPay"));
         }},
        {"add financial year",
         [](TestEnv&, ScreenStage& stage) {
             // A fixed date, so that the dialog is handed the same day whenever the test runs.
             auto* dialog = new AddFinancialYearDialog(QDate(2026, 4, 10), [](const QString&, const QString&, const QString&) {},
                                                       page(stage));
             dialog->open();
             return overlay(dialog, QStringLiteral("nameController"), QStringLiteral("save"));
         }},
        {"update e-way bill",
         [](TestEnv&, ScreenStage& stage) {
             // The row carries MH12AB1234 while the test types MH12CD5678, so the typing is a real
             // change even against the number already recorded.
             const Row row{{"id", 1}, {"invoice_no", "S-1"}, {"total_amount", 1200.0}, {"eway_bill_no", "111122223333"},
                           {"vehicle_no", "MH12AB1234"}};
             auto* dialog = new EwayUpdateDialog(row, [](const QString&, const QString&) {}, page(stage));
             dialog->open();
             return overlay(dialog, QStringLiteral("vehicleController"), QStringLiteral("saveDetails"));
         }},
        {"brand",
         [](TestEnv&, ScreenStage& stage) {
             auto* dialog = new BrandDialog(std::nullopt, [](const Row&) {}, page(stage));
             dialog->open();
             return overlay(dialog, QStringLiteral("nameController"), QStringLiteral("save"));
         }},
        {"generate payslip",
         [](TestEnv& env, ScreenStage& stage) {
             env.insert("employees", {{"name", "Asha"}, {"emp_code", "E-1"}, {"basic_salary", 30000.0}, {"status", "Active"}});
             auto* dialog = new GeneratePayslipDialog(env.query("SELECT * FROM employees"), 3, 2025, [](qint64) {}, page(stage));
             dialog->open();
             Opened opened = overlay(dialog, QStringLiteral("allowances"), QStringLiteral("generatePayslip"));
             QPointer<GeneratePayslipDialog> d(dialog);
             // Its save needs an employee, whose pay is worked out first.
             opened.save = [d] {
                 QVERIFY(d);
                 // The spy has to exist before the employee is chosen. wait() counts only a signal
                 // that arrives while it runs the event loop, for up to 5 seconds.
                 QSignalSpy calculated(d.data(), &GeneratePayslipDialog::calculated);
                 d->employeeBox()->setCurrentIndex(0);
                 QVERIFY(calculated.wait(5000));
                 click(d.data(), QStringLiteral("generatePayslip"));
             };
             return opened;
         }},
        {"process salary payment",
         [](TestEnv& env, ScreenStage& stage) {
             const qint64 asha = env.insert("employees", {{"name", "Asha"}, {"basic_salary", 30000.0}, {"status", "Active"}});
             // The cash box's 50000 covers the slip's net pay of 29000, and its name is the choice
             // the test makes in the account box.
             env.insert("accounts", {{"name", "Cash Box"}, {"type", "Cash"}, {"current_balance", 50000.0}});
             env.insert("payroll", {{"employee_id", asha}, {"month", 3}, {"year", 2025}, {"basic_pay", 29000.0},
                                    {"allowances", 0.0}, {"deductions", 0.0}, {"net_salary", 29000.0},
                                    {"payment_status", "Pending"}});
             // The join puts the employee's name beside the payroll columns in one row. first()
             // relies on the inserts above having produced that row.
             const Row slip = env.query("SELECT p.*, e.name FROM payroll p JOIN employees e ON e.id = p.employee_id").first();
             auto* dialog = new PaySalaryDialog(slip, env.query("SELECT * FROM accounts"), [] {}, page(stage));
             dialog->open();
             return overlay(dialog, QStringLiteral("accountId"), QStringLiteral("confirmPaymentPost"));
         }},
        {"opening cash of the register",
         [](TestEnv&, ScreenStage& stage) {
             auto* screen = stage.push<PosRegisterScreen>();
             [&] { QTRY_VERIFY(!screen->isLoading()); }();
             [&] { QTRY_VERIFY(screen->openingCashField()->isVisible()); }();
             Opened opened;
             opened.dialog = screen;
             opened.field = screen->openingCashField();
             // Its way out is the back arrow's.
             Navigator* nav = stage.nav;
             opened.leave = [nav] { nav->popAsking(); };
             QPointer<QWidget> s(screen);
             // Opening the shift leaves the screen on top of the navigator, so this save also goes
             // back itself. The test then shows that going back asks nothing.
             opened.save = [s] {
                 QPushButton* open = s ? buttonTitled(s, QStringLiteral("OPEN SHIFT")) : nullptr;
                 QVERIFY(open);
                 QTest::mouseClick(open, Qt::LeftButton);
                 auto* register_ = qobject_cast<PosRegisterScreen*>(s.data());
                 // The shift counts as open once the cash field is hidden and loading is over;
                 // going back sooner could meet a save still under way.
                 QTRY_VERIFY(register_ && !register_->openingCashField()->isVisible() && !register_->isLoading());
                 settle();
                 Navigator::of(s)->popAsking();
             };
             // A page is closed when it is deleted or no longer on top, unlike an overlay, which
             // is judged by its visibility.
             opened.closed = [s, nav] { return !s || nav->top() != s; };
             return opened;
         }},
    };
    return o;
}

// What the clerk puts in the field: a figure, a name or a choice.
void change(QWidget* field, const QString& typed)
{
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        // The text has to match an item exactly. If none does, findText() gives -1 and the box is
        // left with no choice.
        combo->setCurrentIndex(combo->findText(typed));
        return;
    }
    field->setFocus(Qt::OtherFocusReason);
    // Selected so that the typing replaces a pre-filled figure: 250 typed after an unselected 400
    // would read 400250.
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    QTest::keyClicks(field, typed);
}

// Shared by all three tests. The first column is a key of openers(), the second a value that must
// differ from what the field opens with, or there would be no change to ask about.
void addRows()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("typed");
    QTest::newRow("receive payment") << "receive payment" << "250";
    QTest::newRow("wallet recharge") << "wallet recharge" << "700";
    QTest::newRow("add financial year") << "add financial year" << "FY 26-27";
    QTest::newRow("update e-way bill") << "update e-way bill" << "MH12CD5678";
    QTest::newRow("brand") << "brand" << "Acme";
    QTest::newRow("generate payslip") << "generate payslip" << "500";
    QTest::newRow("process salary payment") << "process salary payment" << "Cash Box";
    QTest::newRow("opening cash of the register") << "opening cash of the register" << "300";
}

// The dialog opened over an active stage, its opening settled.
Opened openActive(TestEnv& env, ScreenStage& stage, const QString& dialog)
{
    // Without an active window no widget has the application's focus, and typeKeys() would drop
    // its keys.
    stage.window.activateWindow();
    if (!QTest::qWaitForWindowActive(&stage.window)) {
        // qFail() records the failure without returning, as QFAIL would, so a value can still be
        // returned. The empty Opened holds empty functions, which is why each test checks
        // currentTestFailed() before using it.
        QTest::qFail("the stage never became active", __FILE__, __LINE__);
        return {};
    }
    Opened o = openers().value(dialog)(env, stage);
    if (!QTest::currentTestFailed())
        settle();
    return o;
}

} // namespace

class TestSheetDiscard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        KeyboardNav::install(*qApp);
        // Otherwise the closing of one row's stage, as the last window, could ask the application
        // to quit with rows still to run.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // Runs after each row, when that row's own stage and environment are already destroyed.
    void cleanup() { settle(); }

    // Changed, then its way out: asked, "Keep editing" focused, Enter keeps
    // the work; asked again, "Discard" closes it.
    void changedAsks_data() { addRows(); }
    void changedAsks()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        // Declared before the stage so that it is destroyed after it, and the screens go while
        // their environment still stands.
        TestEnv env;
        ScreenStage stage;
        const Opened o = openActive(env, stage, dialog);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(o.field);
        change(o.field, typed);
        // Proves that the change took; otherwise a dialog closing unasked might only mean that
        // nothing had been typed.
        QCOMPARE(valueOf(o.field), typed);

        o.leave();
        OverlayHost* asked = nullptr;
        // The assignment sits inside the retried condition, so each try looks again and the
        // question found is kept.
        QTRY_VERIFY2((asked = question(&stage.window)), "a changed dialog closed without asking");
        QVERIFY(!o.closed());
        QCOMPARE(nameOf(QApplication::focusWidget()), QStringLiteral("QPushButton keepEditing"));
        typeKeys({Qt::Key_Return});
        QTRY_VERIFY(!question(&stage.window));
        // Lets pending work finish first, so that a dialog closing late, after the question has
        // gone, is still caught below.
        settle();
        QVERIFY(!o.closed());
        QVERIFY(o.field);
        QCOMPARE(valueOf(o.field), typed);

        o.leave();
        // Keeping the work must not use the question up: the second way out asks afresh, and that
        // new question holds the "discard" clicked next.
        QTRY_VERIFY((asked = question(&stage.window)));
        QTest::mouseClick(shownButton(asked, QStringLiteral("discard")), Qt::LeftButton);
        QTRY_VERIFY(o.closed());
    }

    // Left as it opened, pre-filled figure and all: it goes at once.
    void unchangedClosesAtOnce_data() { addRows(); }
    void unchangedClosesAtOnce()
    {
        QFETCH(QString, dialog);
        TestEnv env;
        ScreenStage stage;
        const Opened o = openActive(env, stage, dialog);
        QVERIFY(!QTest::currentTestFailed());
        o.leave();
        QTRY_VERIFY(o.closed());
        // A question that came up late would show only after this, so the check for none waits for
        // it.
        settle();
        QVERIFY(!question(&stage.window));
    }

    // Changed and saved: it closes without a question.
    void savedClosesWithoutAsking_data() { addRows(); }
    void savedClosesWithoutAsking()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        TestEnv env;
        ScreenStage stage;
        const Opened o = openActive(env, stage, dialog);
        QVERIFY(!QTest::currentTestFailed());
        change(o.field, typed);
        o.save();
        // The checks inside save() return only from its own lambda, so their failure has to be
        // picked up here.
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(o.closed());
        settle();
        QVERIFY(!question(&stage.window));
    }
};

// The test class is defined in this .cpp and has Q_OBJECT, so its moc output is included below,
// after the class.
QTEST_MAIN(TestSheetDiscard)
#include "tst_sheet_discard.moc"

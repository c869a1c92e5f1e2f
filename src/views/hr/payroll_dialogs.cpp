/*
 * Runs the two payroll dialogs: one proposes and generates a payslip, the other pays one. Every
 * choice of employee, month or full year in the first starts a background calculation, numbered so
 * that only the newest may fill the fields. Both dialogs write in the same way: check the choice,
 * block a second press, copy the inputs, run the write, then unblock. A finished write emits the
 * ended signal, closes the dialog and calls the caller's callback, in that order; a failed one
 * leaves the dialog open with its entries.
 */
#include "views/hr/payroll_dialogs.h"

#include "services/async.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/held_keys.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/hr/hr_widgets.h"
#include "widgets/save_ending.h"
#include "widgets/spinner.h"
#include "widgets/typed_entries.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The font is copied, changed and set back, so only the weight differs from the label's own font.
// Without a tone the empty string is passed on.
QLabel* payrollCaption(const QString& text, const QString& tone = {})
{
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("fieldLabel"));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    Theme::setTone(l, tone);
    return l;
}

// Starts with the text "0", so the placeholder appears only once the user clears the field. The
// value stays text; the callers pass it on unparsed.
QLineEdit* amountField(const QString& name, const QString& icon, const QColor& color)
{
    auto* e = new QLineEdit(QStringLiteral("0"));
    e->setObjectName(name);
    e->setPlaceholderText(QStringLiteral("0.00"));
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    e->setMinimumHeight(40);
    // A default-constructed colour is invalid and selects the muted tone, which is how the basic
    // pay field asks for a neutral icon.
    e->addAction(Icons::icon(icon, color.isValid() ? color : Theme::mutedText(), 18), QLineEdit::LeadingPosition);
    return e;
}

// Returns a layout without a parent; adding it to another layout settles the ownership of the
// label and the field.
QVBoxLayout* labelled(QLabel* label, QWidget* field)
{
    auto* col = new QVBoxLayout;
    col->setSpacing(6);
    col->addWidget(label);
    col->addWidget(field);
    return col;
}

// A read-only value under its bold label; highlighted: larger, bold and green.
QWidget* readOnlyField(const QString& name, const QString& label, const QString& value, bool highlight)
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(payrollCaption(label));
    auto* box = new QLineEdit(value);
    box->setObjectName(name);
    box->setReadOnly(true);
    // Keeps the box out of the tab order, so the keyboard goes only to what can be changed.
    box->setFocusPolicy(Qt::NoFocus);
    box->setMinimumHeight(highlight ? 48 : 40);
    if (highlight) {
        QFont f = box->font();
        f.setBold(true);
        f.setPixelSize(20);
        box->setFont(f);
        Theme::setTone(box, QStringLiteral("emerald"));
    }
    col->addWidget(box);
    return w;
}

// A scroll area as tall as its content: the dialog then fits its fields, up to
// the window's height, where the content starts to scroll.
class ContentScrollArea : public QScrollArea {
public:
    // Without this override the hint would be the scroll area's own, which is not meant to follow
    // a tall content, and the fields would scroll although the window has room.
    QSize sizeHint() const override
    {
        // The frame is drawn on both sides, so its width counts twice, in each direction.
        const int frame = 2 * frameWidth();
        QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        // Starts from the plain hint and only ever raises its height. With a hint 300 high and
        // wrapped text needing 340 at the present viewport width, the result is 340 plus the
        // frame. Before the first layout the viewport may have no width, and the plain hint is
        // used.
        QSize hint = content->sizeHint();
        // A wrapped line is as tall as the width it is laid out at, which the
        // plain hint does not know.
        if (content->hasHeightForWidth() && viewport()->width() > 0)
            hint.setHeight(qMax(hint.height(), content->heightForWidth(viewport()->width())));
        return hint + QSize(frame, frame);
    }
};

} // namespace

// ---------------------------------------------------------------- generate

GeneratePayslipDialog::GeneratePayslipDialog(const Rows& employees, int month, int year,
                                             std::function<void(qint64)> onGenerated, QWidget* parent)
    : OverlayHost(parent, HrWidgets::sheetOptions(parent, 500)), m_onGenerated(std::move(onGenerated)), m_year(year)
{
    setObjectName(QStringLiteral("generatePayslipDialog"));
    auto* outer = new QVBoxLayout(panel());
    outer->setContentsMargins(0, 0, 0, 0);
    // The fields live in a scrolled widget inside the panel; calculations can lengthen the
    // information line, and fetchCalculations() then finds this area again to refit the dialog.
    auto* scroll = new ContentScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(14);
    col->addLayout(HrWidgets::sheetHeading(this, QStringLiteral("Generate Payslip")));

    m_employee = new QComboBox;
    m_employee->setObjectName(QStringLiteral("employeeId"));
    m_employee->setPlaceholderText(QStringLiteral("Employee"));
    m_employee->setMinimumHeight(40);
    // The employee's id travels as the item's data, so the choice is read back from the data and
    // not from the label or position.
    for (const Row& e : employees)
        m_employee->addItem(PayrollService::employeeChoiceLabel(e), Format::readInt(e.value(QStringLiteral("id"))));
    // Nobody is preselected, so an employee must be picked on purpose. This also has to come
    // before the signals are connected.
    m_employee->setCurrentIndex(-1);
    col->addWidget(m_employee);

    auto* period = new QHBoxLayout;
    period->setSpacing(12);
    m_month = new QComboBox;
    m_month->setObjectName(QStringLiteral("month"));
    m_month->setPlaceholderText(QStringLiteral("Month"));
    m_month->setMinimumHeight(40);
    // The names are read at 1 to 12, so the list must have an entry at index 0 that is not used
    // here. The month's number is stored as the item's data.
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(PayrollService::monthNames().at(m), m);
    // Items count from 0 and months from 1: March, month 3, sits at index 2 and carries the data
    // 3.
    m_month->setCurrentIndex(month - 1);
    m_yearField = new QLineEdit(QString::number(year));
    m_yearField->setObjectName(QStringLiteral("year"));
    m_yearField->setPlaceholderText(QStringLiteral("Year"));
    m_yearField->setInputMethodHints(Qt::ImhDigitsOnly);
    m_yearField->setMinimumHeight(40);
    period->addWidget(m_month, 1);
    period->addWidget(m_yearField, 1);
    col->addLayout(period);

    m_basic = amountField(QStringLiteral("basicPay"), QStringLiteral("currency_rupee"), {});
    col->addLayout(labelled(payrollCaption(QStringLiteral("Basic Pay")), m_basic));
    auto* extras = new QHBoxLayout;
    extras->setSpacing(12);
    m_allowances = amountField(QStringLiteral("allowances"), QStringLiteral("add"), Brand::emerald);
    m_deductions = amountField(QStringLiteral("deductions"), QStringLiteral("remove"), Brand::red);
    extras->addLayout(labelled(payrollCaption(QStringLiteral("Allowances"), QStringLiteral("emerald")), m_allowances), 1);
    extras->addLayout(labelled(payrollCaption(QStringLiteral("Deductions"), QStringLiteral("red")), m_deductions), 1);
    col->addLayout(extras);

    auto* infoLine = new QHBoxLayout;
    // Made without a parent and hidden; it gets its parent when the content's layout takes it in.
    m_infoSpinner = new Spinner(nullptr, Brand::green, 16, 2);
    m_infoSpinner->hide();
    m_info = new QLabel(QString::fromUtf8(PayrollService::kSelectEmployeeToCalculate));
    m_info->setObjectName(QStringLiteral("infoLine"));
    m_info->setWordWrap(true);
    m_info->setProperty("muted", true);
    infoLine->addWidget(m_infoSpinner);
    infoLine->addWidget(m_info, 1);
    col->addLayout(infoLine);

    m_button = HrWidgets::busyButton(QStringLiteral("Generate Payslip"), 50, &m_buttonSpinner);
    col->addWidget(m_button);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Connected only after the starting month, year and empty employee choice are set, so building
    // the dialog does not start a calculation.
    connect(m_employee, &QComboBox::currentIndexChanged, this, &GeneratePayslipDialog::fetchCalculations);
    connect(m_month, &QComboBox::currentIndexChanged, this, &GeneratePayslipDialog::fetchCalculations);
    connect(m_yearField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Half-typed years are ignored, so replacing a year causes one calculation at the fourth
        // character and not one for each key.
        if (text.size() != 4)
            return;
        if (const std::optional<int> y = PayrollService::yearFromField(text))
            m_year = *y;
        fetchCalculations();
    });
    connect(m_button, &QPushButton::clicked, this, &GeneratePayslipDialog::generate);
    TypedEntries::watch(panel());
    place();
}

// No selection has index -1 and gives no value, which keeps it apart from an employee whose data
// converts to 0.
std::optional<qint64> GeneratePayslipDialog::chosenEmployee() const
{
    if (m_employee->currentIndex() < 0)
        return std::nullopt;
    return m_employee->currentData().toLongLong();
}

// Proposes basic pay and deductions for the current choice. Without an employee it does nothing,
// so month and year may be changed first.
void GeneratePayslipDialog::fetchCalculations()
{
    const std::optional<qint64> employee = chosenEmployee();
    if (!employee)
        return;
    // Each request takes the next number. If employee A gets 1 and B gets 2 before A's result
    // arrives, A's handler finds 1 != 2 and drops it, even when the results come in the wrong
    // order.
    const int serial = ++m_calcSerial;
    m_info->setText(QString::fromLatin1(PayrollService::kCalculating));
    m_infoSpinner->show();
    // Month and year are read here, on the dialog's own thread, because the database task must not
    // touch widgets or members.
    const int month = m_month->currentData().toInt();
    const int year = m_year;
    whenFinished(this, LocalDatabaseService::instance().run([=](DatabaseHandle& db) {
        return PayrollService::proposePay(db, *employee, month, year);
    }),
                 [this, serial](QFuture<PayrollService::PayProposal> done) {
                     // Only the latest choice fills the fields.
                     if (serial != m_calcSerial)
                         return;
                     // Hidden only by the newest request; a dropped one returns earlier, so the
                     // spinner keeps turning while a calculation is still open.
                     m_infoSpinner->hide();
                     QString error;
                     if (const auto p = valueOf(done, QString(), &error)) {
                         // A proposal that is not ok leaves the amounts as they are, but its
                         // information line is still shown to say why. When it is ok, typed
                         // amounts for basic pay and deductions are replaced; allowances are not
                         // touched.
                         if (p->ok) {
                             m_basic->setText(p->basicText);
                             m_deductions->setText(p->deductionText);
                         }
                         m_info->setText(p->infoLine);
                     } else {
                         m_info->setText(QStringLiteral("Error calculating attendance: ") + error);
                     }
                     // A longer information line may wrap: fit the dialog to it.
                     if (auto* area = panel()->findChild<QScrollArea*>())
                         area->updateGeometry();
                     // Must follow the geometry update above, since the placement relies on the
                     // area's new size hint.
                     place();
                     // Sent after success and failure alike, but not for results that were dropped
                     // as outdated.
                     emit calculated();
                 });
}

// Collects the entries and writes the payslip. Each way out after the first guard ends in
// generateEnded, so a listener always learns the outcome of an accepted press.
void GeneratePayslipDialog::generate()
{
    // Covers calls that do not come through the button, which is disabled during the write anyway.
    if (m_generating)
        return;
    PayrollService::PayslipEntries entries;
    entries.employeeId = chosenEmployee();
    if (!entries.employeeId) {
        Notice::error(this, QString::fromLatin1(PayrollService::kSelectEmployee));
        emit generateEnded(false);
        return;
    }
    entries.month = m_month->currentData().toInt();
    entries.year = m_year;
    // The amounts go to the service as typed text; no number is parsed in this dialog.
    entries.basicPay = m_basic->text();
    entries.allowances = m_allowances->text();
    entries.deductions = m_deductions->text();
    // Set before the write starts, so a second call cannot slip in between.
    m_generating = true;
    HrWidgets::setBusy(m_button, m_buttonSpinner, QStringLiteral("Generate Payslip"), true);
    // Taken now and copied into the task together with the entries, so the write uses the values
    // of the moment the button was pressed.
    const qint64 tenant = Preferences::currentTenantId();
    HeldWrite::run(this, [=](DatabaseHandle& db) {
        return PayrollService::generatePayslip(db, entries, tenant);
    },
                 [this](const Outcome& outcome) {
                     // Undone for every outcome before anything else, so after a failure the user
                     // can correct the entries and press again.
                     m_generating = false;
                     HrWidgets::setBusy(m_button, m_buttonSpinner, QStringLiteral("Generate Payslip"), false);
                     // Done closes the dialog: the notice goes over what stays.
                     if (!SaveEnding::report(outcome.isDone() ? parentWidget() : this, outcome,
                                             QStringLiteral("Payslip generated successfully!"))) {
                         emit generateEnded(false);
                         return;
                     }
                     // Copied to a local first, so the callback can still be called if closing the
                     // dialog leads to its destruction. After accept() no member is used.
                     auto onGenerated = m_onGenerated;
                     emit generateEnded(true);
                     accept();
                     // The caller may pass no function; calling an empty one would throw.
                     if (onGenerated)
                         onGenerated(outcome.id);
                 });
}

// ---------------------------------------------------------------- pay

PaySalaryDialog::PaySalaryDialog(const Row& payslip, const Rows& accounts, std::function<void()> onPaid, QWidget* parent)
    : OverlayHost(parent, HrWidgets::sheetOptions(parent, 500)), m_payslip(payslip), m_onPaid(std::move(onPaid))
{
    // The payslip row is copied into the dialog and the two read-only boxes are filled from it
    // once; nothing is calculated here. The account is the only thing left to choose.
    setObjectName(QStringLiteral("paySalaryDialog"));
    auto* col = new QVBoxLayout(panel());
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(14);
    col->addLayout(HrWidgets::sheetHeading(this, QStringLiteral("Process Salary Payment"),
                                           QStringLiteral("account_balance_wallet")));
    auto* note = new QLabel(QStringLiteral("This marks the payroll as paid and automatically posts a Payment Voucher "
                                           "to your accounting ledger."));
    note->setWordWrap(true);
    note->setProperty("muted", true);
    col->addWidget(note);
    // Only a missing or null name is replaced by "Unknown"; an empty one is shown blank.
    const QVariant name = payslip.value(QStringLiteral("name"));
    col->addWidget(readOnlyField(QStringLiteral("payingTo"), QStringLiteral("Paying To"),
                                 name.isValid() && !name.isNull() ? name.toString() : QStringLiteral("Unknown"), false));
    col->addWidget(readOnlyField(QStringLiteral("netSalaryAmount"), QStringLiteral("Net Salary Amount"),
                                 PayrollService::netSalaryText(payslip), true));
    m_account = new QComboBox;
    m_account->setObjectName(QStringLiteral("accountId"));
    m_account->setPlaceholderText(QStringLiteral("Select Account..."));
    m_account->setMinimumHeight(44);
    // As with the employees in the other dialog, the id is kept as the item's data, because
    // account names need not be unique.
    for (const Row& a : accounts)
        m_account->addItem(a.value(QStringLiteral("name")).toString(), Format::readInt(a.value(QStringLiteral("id"))));
    // No account is preselected, so money is not posted from one the user did not pick.
    m_account->setCurrentIndex(-1);
    col->addLayout(labelled(payrollCaption(QStringLiteral("Pay From (Cash / Bank) *"), QStringLiteral("red")), m_account));
    m_button = HrWidgets::busyButton(QStringLiteral("Confirm Payment & Post"), 50, &m_buttonSpinner);
    col->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &PaySalaryDialog::confirm);
    TypedEntries::watch(panel());
    place();
}

// Posts the payment with the same sequence as generate(): guard, check, block, copy, write,
// unblock. A missing account ends the attempt before the busy state is entered.
void PaySalaryDialog::confirm()
{
    if (m_paying)
        return;
    if (m_account->currentIndex() < 0) {
        Notice::error(this, QString::fromLatin1(PayrollService::kSelectAccount));
        emit payEnded(false);
        return;
    }
    m_paying = true;
    HrWidgets::setBusy(m_button, m_buttonSpinner, QStringLiteral("Confirm Payment & Post"), true);
    // The id comes from the row the dialog was opened with, so a change in the list behind it does
    // not redirect the payment.
    const qint64 payslipId = Format::readInt(m_payslip.value(QStringLiteral("id")));
    const qint64 accountId = m_account->currentData().toLongLong();
    const qint64 tenant = Preferences::currentTenantId();
    // The date is fixed when the button is pressed; a write that finishes after midnight still
    // carries the day of the confirmation.
    const QDate today = Clock::now().date();
    HeldWrite::run(this, [=](DatabaseHandle& db) {
        return PayrollService::paySalary(db, payslipId, accountId, tenant, today);
    },
                 [this](const Outcome& outcome) {
                     // Cleared before the result is reported, so that a refused or failed payment
                     // can be tried again from the open dialog.
                     m_paying = false;
                     HrWidgets::setBusy(m_button, m_buttonSpinner, QStringLiteral("Confirm Payment & Post"), false);
                     // Done closes the dialog: the notice goes over what stays.
                     if (!SaveEnding::report(outcome.isDone() ? parentWidget() : this, outcome,
                                             QString::fromLatin1(PayrollService::kPaid))) {
                         emit payEnded(false);
                         return;
                     }
                     // Held locally for the same reason as in generate(): it is called after
                     // accept(), when members should no longer be relied on.
                     auto onPaid = m_onPaid;
                     // Listeners hear of the payment while the dialog is still open; the caller's
                     // callback runs only after it has closed.
                     emit payEnded(true);
                     accept();
                     if (onPaid)
                         onPaid();
                 });
}

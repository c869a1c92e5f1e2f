/*
 * Shows one month's payslips in a table and opens the dialogs that generate or pay them. The
 * chosen period is held in m_month and m_year, and a change goes through setPeriod(), which
 * reloads the frame. The loader queries with copies of both and returns the payslips to the frame,
 * while the employees and accounts of the same query travel through the locked Side. When the load
 * ends they are copied into m_employees and m_accounts, from which the dialogs are built. Each
 * dialog's callback reloads the table.
 */
#include "views/hr/payroll_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/hr/hr_widgets.h"
#include "views/hr/payroll_dialogs.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PayrollService;

PayrollScreen::PayrollScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("payrollScreen"));
    // The period must be set before buildPeriod() runs, because the boxes take their starting
    // choice from m_month and m_year.
    const QDate today = Clock::now().date();
    m_month = today.month();
    m_year = today.year();

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 16, 0, 0);
    col->setSpacing(0);
    col->addWidget(CatalogueWidgets::centred(buildPeriod(), 1000));
    buildRegister();
    col->addWidget(m_frame, 1);

    // QComboBox::activated reports a user's choice and not setCurrentIndex(), so setPeriod() can
    // move the boxes without calling itself again. It also fires when the same entry is picked,
    // which then simply reloads.
    connect(m_monthBox, &QComboBox::activated, this, [this] { setPeriod(m_monthBox->currentData().toInt(), m_year); });
    connect(m_yearBox, &QComboBox::activated, this, [this] { setPeriod(m_month, m_yearBox->currentData().toInt()); });

    auto* fab = RegisterFrame::floatingButton(QStringLiteral("Generate Payslip"), [this] { showGenerateModal(); });
    RegisterFrame::mount(this, body, QStringLiteral("Payroll"), QStringLiteral("Monthly Payroll"), fab);
    fetchPayrollData();
}

QWidget* PayrollScreen::buildPeriod()
{
    auto* period = new QWidget;
    auto* periodLine = new QHBoxLayout(period);
    periodLine->setContentsMargins(16, 0, 16, 0);
    periodLine->setSpacing(12);
    m_monthBox = new QComboBox;
    m_monthBox->setObjectName(QStringLiteral("monthSelect"));
    m_monthBox->setPlaceholderText(QStringLiteral("Month"));
    m_monthBox->setMinimumHeight(40);
    for (int m = 1; m <= 12; ++m)
        m_monthBox->addItem(monthNames().at(m), m);
    // Rows count from 0 and months from 1, so July (7) is row 6; setPeriod() uses the same shift.
    m_monthBox->setCurrentIndex(m_month - 1);
    m_yearBox = new QComboBox;
    m_yearBox->setObjectName(QStringLiteral("yearSelect"));
    m_yearBox->setPlaceholderText(QStringLiteral("Year"));
    m_yearBox->setMinimumHeight(40);
    fillYears();
    periodLine->addWidget(m_monthBox, 3);
    periodLine->addWidget(m_yearBox, 2);
    periodLine->addStretch(3);
    return period;
}

// The column numbers follow the order of the setColumns() list in buildRegister(); moving a column
// there means moving its case here. The default case serves the last column, Action.
RegisterCell PayrollScreen::payslipCell(const Row& row, int column)
{
    switch (column) {
    case 0: {
        const QVariant name = row.value(QStringLiteral("name"));
        const QVariant code = row.value(QStringLiteral("emp_code"));
        // An absent or null column gets the fallback word, while an empty string that is not null
        // is shown as it is.
        return RegisterCell::twoLines(name.isValid() && !name.isNull() ? name.toString() : QStringLiteral("Unknown"),
                                      code.isValid() && !code.isNull() ? code.toString() : QStringLiteral("N/A"),
                                      Theme::mutedText());
    }
    case 1:
        return RegisterCell::plain(PayrollService::amountText(row.value(QStringLiteral("basic_pay"))));
    case 2: {
        const double allowances = Format::readNumber(row.value(QStringLiteral("allowances")));
        RegisterCell c = RegisterCell::plain(Format::signedFixed2(allowances));
        c.color = Brand::emerald;
        return c;
    }
    case 3: {
        // Stored as what is taken off; shown with the sign it carries in the net.
        const double deductions = Format::readNumber(row.value(QStringLiteral("deductions")));
        // A stored deduction of 500 is passed to the formatter as -500.
        RegisterCell c = RegisterCell::plain(Format::signedFixed2(-deductions));
        c.color = Brand::red;
        return c;
    }
    case 4: {
        RegisterCell c = RegisterCell::strong(PayrollService::amountText(row.value(QStringLiteral("net_salary"))));
        c.color = Brand::green;
        return c;
    }
    case 5:
        return isPaid(row) ? RegisterCell::chipOf(QStringLiteral("✓ Paid"), Brand::emerald)
                           : RegisterCell::chipOf(QStringLiteral("Pending"), Brand::amber);
    default:
        if (isPaid(row))
            return RegisterCell::mutedText(QStringLiteral("Cleared"));
        // The lambda holds its own copy of the row, so the button still pays this payslip whatever
        // happens to the row the cell was made from.
        return RegisterCell::buttons({RegisterAction::worded(QStringLiteral("account_balance_wallet"),
                                                             QStringLiteral("Pay Now"), Brand::green,
                                                             [this, row] { showPayModal(row); }, true)});
    }
}

void PayrollScreen::buildRegister()
{
    m_frame = new RegisterFrame;
    m_frame->setObjectName(QStringLiteral("payslips"));
    m_frame->searchField()->parentWidget()->hide();
    m_frame->setEmptyText(QStringLiteral("No payroll generated for this month."), QStringLiteral("receipt_long"));
    m_frame->setColumns(
        {{QStringLiteral("Employee"), false, 180},
         {QStringLiteral("Basic (₹)"), true},
         {QStringLiteral("Allowances (₹)"), true},
         {QStringLiteral("Deductions (₹)"), true},
         {QStringLiteral("Net Salary (₹)"), true},
         {QStringLiteral("Status")},
         {QStringLiteral("Action"), false, 120}},
        [this](const Row& row, int column) { return payslipCell(row, column); });
    m_frame->setRowHeight(60);
    // The loader and the loadFinished handler both hold this flag, so it has to outlive this
    // function; it is atomic because the two may run on different threads.
    auto failed = std::make_shared<std::atomic_bool>(false);
    // The database job captures this pointer instead of the screen, so Side stays alive until the
    // job ends even if the screen is destroyed first.
    std::shared_ptr<Side> side = m_side;
    // The loader reads the period when it starts, on this thread.
    m_frame->setLoader(
        [this, side, failed] {
            // Copies go into the job, so a period changed during the load cannot alter a query
            // that is already under way.
            const int month = m_month;
            const int year = m_year;
            // guardedLoader() returns a callable; the trailing () runs it at once and hands its
            // result to the frame.
            return HrWidgets::guardedLoader(
                [month, year, side](DatabaseHandle& db) {
                    // The query runs before the lock is taken, so the handler below does not wait
                    // for the database, just for the two moves.
                    PayrollData data = loadPayroll(db, month, year);
                    std::lock_guard guard(side->lock);
                    side->employees = std::move(data.employees);
                    side->accounts = std::move(data.accounts);
                    return data.payslips;
                },
                QStringLiteral("Error fetching offline payroll: "), failed)();
        },
        QStringLiteral("Error fetching offline payroll: "));
    connect(m_frame, &RegisterFrame::loadFinished, this, [this, failed] {
        // After a failed load the previous employees and accounts stay in place, and the screen's
        // own loadFinished is emitted all the same.
        if (failed->load()) {
            Notice::error(this, QString::fromLatin1(kLoadFailed));
        } else {
            // Both lists are copied under one lock, so they come from the same load.
            std::lock_guard guard(m_side->lock);
            m_employees = m_side->employees;
            m_accounts = m_side->accounts;
        }
        emit loadFinished();
    });
}

void PayrollScreen::fillYears()
{
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from being signalled.
    const QSignalBlocker block(m_yearBox);
    m_yearBox->clear();
    for (int y : yearChoices(m_year))
        m_yearBox->addItem(QString::number(y), y);
    // This relies on yearChoices() putting m_year second. With another order the box would show a
    // different year from the one loaded.
    m_yearBox->setCurrentIndex(1);
}

void PayrollScreen::setPeriod(int month, int year)
{
    // Both members are set first because fillYears() reads m_year and the loader reads the pair
    // when the reload starts. The month must be 1 to 12.
    m_month = month;
    m_year = year;
    {
        const QSignalBlocker block(m_monthBox);
        m_monthBox->setCurrentIndex(month - 1);
    }
    fillYears();
    fetchPayrollData();
}

void PayrollScreen::fetchPayrollData()
{
    m_frame->reload();
}

void PayrollScreen::showGenerateModal()
{
    // The callback checks a QPointer because it may run after the screen is gone. The dialog gets
    // the employees of the last successful load.
    auto* dialog = new GeneratePayslipDialog(m_employees, m_month, m_year, [self = QPointer<PayrollScreen>(this)](qint64 id) {
        if (!self)
            return;
        // The frame is told the new payslip's id before the reload begins.
        self->m_frame->followSaved(id);
        self->fetchPayrollData();
    }, this);
    dialog->open();
}

void PayrollScreen::showPayModal(const Row& payslip)
{
    // Paying reports no id; the reload alone brings the new status, which turns the "Pay Now"
    // button into "Cleared".
    auto* dialog = new PaySalaryDialog(payslip, m_accounts, [self = QPointer<PayrollScreen>(this)] {
        if (self)
            self->fetchPayrollData();
    }, this);
    dialog->open();
}

/*
 * Builds the payment form in the overlay's panel and takes one entry from typed text to a finished
 * write. The caller supplies the bill row, the wording and a write function, so the dialog does no
 * storage work of its own. A submit checks the amount, locks the buttons, calls that function and
 * waits for its outcome, which either reports a problem and unlocks the form or announces the
 * payment and closes. Two flags steer this: m_processing stops a second write while one runs, and
 * m_closing must be set before a close is let through.
 */
#include "widgets/bill_payment_dialog.h"

#include "services/async.h"
#include "services/bounds.h"
#include "services/format.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/form_frame.h"
#include "widgets/save_ending.h"
#include "widgets/spinner.h"
#include "widgets/typed_entries.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

BillPaymentDialog::BillPaymentDialog(const Row& bill, const Texts& texts, Write write, QWidget* parent)
    : OverlayHost(parent, {.maxWidth = 450, .minWidth = 380, .closeOnBackdrop = false}), m_texts(texts),
      m_write(std::move(write))
{
    setObjectName(QStringLiteral("billPaymentDialog"));
    setWindowTitle(texts.title);
    auto* col = new QVBoxLayout(panel());
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(12);
    auto* title = new QLabel(texts.title);
    title->setObjectName(QStringLiteral("dialogTitle"));
    col->addWidget(title);
    auto* customer = new QLabel(texts.partyLabel + bill.value(QStringLiteral("party_name")).toString());
    customer->setObjectName(Dialogs::objectNameFor(texts.partyLabel) + QStringLiteral("Name"));
    customer->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(Theme::rgba(Theme::textColor())));
    col->addWidget(customer);
    // The subtraction is done in Money and only the result becomes a double for display. A total
    // of 1500 with 400.50 already paid gives 1099.50, which fills both the label and the amount
    // field.
    const double pending = (Money::fromStored(bill.value(QStringLiteral("total_amount")))
                            - Money::fromStored(bill.value(QStringLiteral("amount_paid"))))
                               .rupees();
    auto* pend = new QLabel(QStringLiteral("Pending Amount: ₹") + Format::fixed2(pending));
    pend->setObjectName(QStringLiteral("pendingAmount"));
    pend->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(Theme::rgba(Brand::red)));
    col->addWidget(pend);
    m_method = new QComboBox;
    m_method->setObjectName(QStringLiteral("paymentMethod"));
    m_method->setMinimumHeight(40);
    // These strings are both what the clerk sees and what submit() hands to the write function, so
    // rewording an entry changes the value written. The first one added becomes the current
    // choice.
    m_method->addItems({QStringLiteral("Cash"), QStringLiteral("Bank")});
    col->addWidget(new FormField(QStringLiteral("Payment Method"), m_method));
    m_amount = new QLineEdit(Format::fixed2(pending));
    m_amount->setObjectName(QStringLiteral("amountController"));
    m_amount->setMinimumHeight(40);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->addAction(Icons::icon(QStringLiteral("currency_rupee"), Brand::green, 20), QLineEdit::LeadingPosition);
    col->addWidget(new FormField(texts.amountLabel, m_amount));
    // The amount is what the clerk came to type: the method beside it keeps Cash unless chosen.
    KeyboardNav::setFigure(m_amount);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setProperty("variant", QStringLiteral("muted")); // grey, as both payment dialogs draw it
    m_submit = new QPushButton(texts.buttonText);
    m_submit->setObjectName(Dialogs::objectNameFor(texts.buttonText));
    // setProcessing() empties the button's text, so the minimum size keeps the button from
    // shrinking around the spinner.
    m_submit->setMinimumSize(130, 40);
    auto* spinLay = new QHBoxLayout(m_submit);
    spinLay->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(m_submit, Qt::white, 20, 2);
    m_spinner->hide();
    spinLay->addWidget(m_spinner, 0, Qt::AlignCenter);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_submit);
    col->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Only Cancel closes it: a changed amount or method is asked about first.
        QPointer<BillPaymentDialog> self(this);
        // The continuation may run after the dialog has gone, hence the guarded pointer. m_closing
        // is set before done() so that neither reject() nor closeEvent() holds the dialog back.
        Navigator::leaveArea(this, [self] {
            if (!self)
                return;
            self->m_closing = true;
            self->done(QDialog::Rejected);
        });
    });
    connect(m_submit, &QPushButton::clicked, this, &BillPaymentDialog::submit);
    TypedEntries::watch(panel());
}

// QDialog turns Escape into reject(), so dropping the call here keeps the form open until
// m_closing is set.
void BillPaymentDialog::reject()
{
    if (m_closing)
        OverlayHost::reject();
}

// A close request from the window system arrives here; ignoring the event leaves the dialog open,
// with any running write still able to report to it.
void BillPaymentDialog::closeEvent(QCloseEvent* e)
{
    if (m_closing)
        OverlayHost::closeEvent(e);
    else
        e->ignore();
}

void BillPaymentDialog::setProcessing(bool on)
{
    m_processing = on;
    m_cancel->setEnabled(!on);
    m_submit->setEnabled(!on);
    m_submit->setText(on ? QString() : m_texts.buttonText);
    m_spinner->setVisible(on);
}

// Callers can reach this without the button, so disabling the button is not enough and the flag is
// tested as well.
void BillPaymentDialog::submit()
{
    if (m_processing)
        return;
    // The typed text to the paisa: a figure that rounds to nothing is no payment.
    const Money amount = Money::fromRupees(Bounds::typed(m_amount->text()));
    // Zero and negative amounts fail the first test, while isAmount() applies the shared limit.
    // Either failure shows the same notice and returns before anything is locked or written.
    if (!(amount > Money()) || !Bounds::isAmount(amount)) {
        Notice::show(noticeAnchor(), Bounds::invalidAmount());
        return;
    }
    // Locks the form before the write starts, so a repeated submit finds m_processing set and
    // returns.
    setProcessing(true);
    auto writing = m_write(amount, m_method->currentText());
    HeldWrite::whenDone(this, writing, [this](const Outcome& o) {
        // Unlocks first, so both the failed and the successful path leave the form out of its
        // processing state.
        setProcessing(false);
        if (!o.isDone()) {
            // The dialog stays open for another try; a refusal reads as the
            // amount's own check does.
            SaveEnding::report(noticeAnchor(), o, QString(),
                               [this](const QString& refusal) { Notice::show(noticeAnchor(), refusal); });
            return;
        }
        // The order matters: the flag opens the way for closing, then directly connected slots
        // receive the outcome while the dialog still exists, and accept() comes last.
        m_closing = true;
        emit written(o);
        accept();
    });
}

QWidget* BillPaymentDialog::noticeAnchor()
{
    // Notices belong at the foot of the main window, under the dialog.
    return parentWidget() ? parentWidget() : this;
}


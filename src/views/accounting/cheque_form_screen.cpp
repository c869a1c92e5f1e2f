/*
 * Builds a two-card form for a new or existing cheque and saves it as one row under "cheques". The
 * constructor creates the frame, builds the fields and then starts an asynchronous read of the
 * accounts, so the values of an edited cheque appear once that read has ended. The two dates and
 * the party id live in members, while the other values stay in their widgets. entries() gathers
 * both kinds into a ChequeEntries, and saveCheque() turns that into a row after the field checks
 * and the party check have passed.
 */
#include "views/accounting/cheque_form_screen.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/bounds.h"
#include "services/clock.h"
#include "services/local_db_service.h"
#include "ui/notice.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ChequeService;

namespace {
// The two lists run in parallel: the combo box shows kTypeLabels, and its index picks the stored
// word from kTypes. Index 1 shows "Payable (To Party)" and stores "Payable", so a reordering or a
// new entry must be made in both lists and in the index chosen in initForm().
const QStringList kTypeLabels{QStringLiteral("Receivable (From Party)"), QStringLiteral("Payable (To Party)")};
const QStringList kTypes{QStringLiteral("Receivable"), QStringLiteral("Payable")};
} // namespace

// The clock is read once and m_due copies m_issue, so a new cheque starts with both dates on the
// same day. The body tests m_cheque, not the parameter, which has already been moved from.
ChequeFormScreen::ChequeFormScreen(std::optional<Row> cheque, QWidget* parent)
    : QWidget(parent), m_cheque(std::move(cheque)), m_issue(Clock::now().date()), m_due(m_issue)
{
    setObjectName(QStringLiteral("chequeFormScreen"));
    m_frame = FormFrame::fill(this, m_cheque ? QStringLiteral("Edit Cheque") : QStringLiteral("Log New Cheque"), 900);
    // build() must come before initForm(), whose completion writes into the widgets made here.
    build();
    initForm();
}

void ChequeFormScreen::build()
{
    FormFrame* f = m_frame;
    f->beginCard(QStringLiteral("Transaction Details"));
    FormField* type = f->comboBox(QStringLiteral("chequeType"), QStringLiteral("Cheque Type"), kTypeLabels,
                                  kTypeLabels.first(), QStringLiteral("swap_horiz"));
    m_type = type->comboBox();
    // The picker reads m_accounts when the box is clicked, not when it is built, so it offers the
    // accounts that initForm() stores later.
    m_party = f->pickBox(QStringLiteral("partyPicker"), QStringLiteral("Select Party / Account *"),
                         QStringLiteral("Select Party *"),
                         [this] {
                             m_frame->openPicker(QStringLiteral("Select Party"), m_accounts,
                                                 [this](const QVariant& id, const QString& text) {
                                                     // A choice whose id does not convert is ignored and
                                                     // the former party stays.
                                                     if (const auto v = idFromText(id))
                                                         chooseParty(*v, text);
                                                 });
                         },
                         QStringLiteral("person"));
    f->addRow({type, m_party}, {1, 2});
    m_amount = f->lineEdit(QStringLiteral("amountController"), QStringLiteral("Amount (₹) *"), QStringLiteral("currency_rupee"));
    // A check returns the message for the field, and an empty string means that the value passes.
    // Empty text is caught first, so Bounds::amountText() judges only what was really typed.
    f->addCheck(m_amount, [this] {
        const QString text = m_amount->lineEdit()->text();
        return text.isEmpty() ? QStringLiteral("Required") : Bounds::amountText(text);
    });
    // The amount in large heavy figures.
    m_amount->lineEdit()->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 800;"));
    // The empty widget fills the second column, so the amount keeps the same 1:2 split as the rows
    // around it.
    f->addRow({m_amount, new QWidget}, {1, 2});
    f->endCard();

    f->beginCard(QStringLiteral("Cheque Information"));
    m_chequeNo = f->lineEdit(QStringLiteral("chequeNoController"), QStringLiteral("6-Digit Cheque Number *"),
                             QStringLiteral("pin"));
    f->addCheck(m_chequeNo,
                [this] { return m_chequeNo->lineEdit()->text().isEmpty() ? QStringLiteral("Required") : QString(); });
    m_bank = f->lineEdit(QStringLiteral("bankNameController"), QStringLiteral("Bank Name (e.g. HDFC Bank)"),
                         QStringLiteral("account_balance"));
    f->addRow({m_chequeNo, m_bank}, {1, 2});
    m_issueButton = new DateField(m_issue);
    m_issueButton->setObjectName(QStringLiteral("issueDate"));
    m_dueButton = new DateField(m_due);
    m_dueButton->setObjectName(QStringLiteral("dueDate"));
    // The chosen dates are kept in m_issue and m_due, and entries() reads those members rather
    // than the buttons.
    connect(m_issueButton, &DateField::dateChosen, this, [this](const QDate& d) { m_issue = d; });
    connect(m_dueButton, &DateField::dateChosen, this, [this](const QDate& d) { m_due = d; });
    f->addRow({new FormField(QStringLiteral("Issue Date"), m_issueButton),
               new FormField(QStringLiteral("Due / PDC Date"), m_dueButton)});
    m_security = new QCheckBox(QStringLiteral("Security Cheque Only"));
    m_security->setObjectName(QStringLiteral("isSecurityOnly"));
    m_security->setProperty("role", QStringLiteral("switch"));
    auto* explain = new QLabel(QStringLiteral("Check this if the cheque is kept merely for security purposes and not "
                                              "meant for immediate clearance."));
    explain->setWordWrap(true);
    // The switch and what it means read as one item: closer than two fields,
    // which also lets the form fit a 768-high window without scrolling.
    auto* security = new QWidget;
    auto* securityCol = new QVBoxLayout(security);
    securityCol->setContentsMargins(0, 0, 0, 0);
    securityCol->setSpacing(4);
    securityCol->addWidget(m_security);
    securityCol->addWidget(explain);
    f->addWidget(security);
    m_notes = f->textArea(QStringLiteral("notesController"), QStringLiteral("Remarks / Notes"), QStringLiteral("notes"), 2);
    f->addWidget(m_notes);
    f->endCard();
    f->addButtonRight(f->saveButton(QStringLiteral("SAVE CHEQUE"), [this] { saveCheque(); }, 250, 52));
    showDates();
}

// Copies the date members to their buttons. Code that assigns m_issue or m_due directly must call
// this afterwards, or the buttons would go on showing the old dates.
void ChequeFormScreen::showDates()
{
    m_issueButton->setDate(m_issue);
    m_dueButton->setDate(m_due);
}

// Reads the accounts through the database service and fills the form when the result arrives. An
// envelope that is not ok counts as an empty account list, and a failed read leaves m_accounts
// empty; in both cases the cheque is still filled in and the form leaves its loading state.
void ChequeFormScreen::initForm()
{
    whenFinished(this,
                 LocalDatabaseService::instance().run([](DatabaseHandle& db) {
                     const QVariantMap env = ApiService::getApiOn(db, QStringLiteral("accounts"));
                     return isOk(env)
                         ? ApiService::parseSafeList(env.value(QStringLiteral("data")), QStringLiteral("accounts"))
                         : Rows{};
                 }),
                 [this](QFuture<Rows> done) {
                     if (auto accounts = valueOf(done, QStringLiteral("Error loading form data: ")))
                         m_accounts = std::move(*accounts);
                     if (m_cheque) {
                         const ChequeEntries e = entriesFrom(*m_cheque, Clock::now().date());
                         m_accountId = e.accountId;
                         // The party name comes from the cheque's own row, not from m_accounts, so
                         // it can be shown even when the accounts could not be read. A null name
                         // clears the box, which chooseParty() could not do because it takes a
                         // plain string.
                         const QVariant party = m_cheque->value(QStringLiteral("party_name"));
                         FormFrame::pickBoxOf(m_party)->setValue(
                             party.isNull() ? std::nullopt : std::optional<QString>(party.toString()));
                         // The comparison is exact: any type other than "Payable" selects index 0,
                         // Receivable.
                         m_type->setCurrentIndex(e.type == QLatin1String("Payable") ? 1 : 0);
                         m_chequeNo->lineEdit()->setText(e.chequeNo);
                         m_bank->lineEdit()->setText(e.bankName);
                         m_amount->lineEdit()->setText(e.amount);
                         m_notes->textArea()->setPlainText(e.notes);
                         m_issue = e.issueDate;
                         m_due = e.dueDate;
                         m_security->setChecked(e.securityOnly);
                         showDates();
                     }
                     // Loading ends last, after the fields of an edited cheque have their values.
                     m_frame->setLoading(false);
                 });
}

// Keeps the id and the shown name in step: m_accountId is what gets saved, the name is for
// display.
void ChequeFormScreen::chooseParty(qint64 id, const QString& name)
{
    m_accountId = id;
    FormFrame::pickBoxOf(m_party)->setValue(name);
}

// Takes a snapshot of the form without checking it. The amount stays as typed text, and the id is
// set only when an existing cheque is being edited.
ChequeEntries ChequeFormScreen::entries() const
{
    ChequeEntries e;
    if (m_cheque)
        e.id = idFromText(m_cheque->value(QStringLiteral("id")));
    e.accountId = m_accountId;
    // An index outside the list, such as -1 for no selection, falls back to "Receivable".
    e.type = kTypes.value(m_type->currentIndex(), kTypes.first());
    e.chequeNo = m_chequeNo->lineEdit()->text();
    e.bankName = m_bank->lineEdit()->text();
    e.amount = m_amount->lineEdit()->text();
    e.issueDate = m_issue;
    e.dueDate = m_due;
    e.securityOnly = m_security->isChecked();
    e.notes = m_notes->textArea()->toPlainText();
    return e;
}

// The checks run before beginSave(), so a rejected form never enters the saving state. If
// beginSave() refuses, nothing is written.
void ChequeFormScreen::saveCheque()
{
    if (!m_frame->validate())
        return;
    // The party box has no check registered with the frame, so a missing party is caught here and
    // reported as a notice.
    if (!m_accountId) {
        Notice::show(this, QStringLiteral("Please select a Party/Account"));
        return;
    }
    if (!m_frame->beginSave())
        return;
    m_frame->finishSave(ApiService().save(QStringLiteral("cheques"), chequeRow(entries())),
                        QStringLiteral("Cheque Saved Successfully!"));
}

/*
 * Collects one brokerage entry and posts it to the local database. Each field writes its value
 * into m_entry as it changes, so saving reads the entry and not the widgets. The party alone comes
 * from a searchable list, which stores its account id. Posting runs the checks, then begins the
 * save, then hands a copy of the entry to the database.
 */
#include "views/mandi/brokerage_form_screen.h"

#include "services/clock.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/notice.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"
#include "widgets/typed_date_edit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

BrokerageFormScreen::BrokerageFormScreen(Rows accounts, QWidget* parent)
    : QWidget(parent), m_accounts(std::move(accounts))
{
    setObjectName(QStringLiteral("brokerageFormScreen"));
    // Set before the date box is built from it. The box reports only changes, so without this an
    // untouched date would not reach the entry.
    m_entry.date = Clock::now().date();
    m_frame = FormFrame::fill(this, QStringLiteral("Post Brokerage (Dalali)"), 800);

    QVBoxLayout* col = nullptr;
    QFrame* card = CatalogueWidgets::formCard(QString(), &col);
    FormField* type = m_frame->comboBox(QStringLiteral("type"), QStringLiteral("Dalali Type *"),
                                        {QStringLiteral("Payable (We owe them)"), QStringLiteral("Receivable (They owe us)")},
                                        QStringLiteral("Payable (We owe them)"));
    auto* date = new TypedDateEdit(m_entry.date);
    date->setObjectName(QStringLiteral("date"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    date->setMinimumHeight(40);
    // Both ends count: 1 January 2030 can be entered, the day after cannot.
    date->setDateRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
    col->addWidget(DocumentWidgets::pair(type, new FormField(QStringLiteral("Date"), date), 1, 1, 16));

    m_party = m_frame->pickBox(QStringLiteral("party"), QStringLiteral("Select Broker / Party *"),
                               QStringLiteral("Tap to Select..."), [this] { openSearchableDropdown(); },
                               QStringLiteral("person"));
    FormField* amount = m_frame->lineEdit(QStringLiteral("amountController"), QStringLiteral("Amount (₹) *"),
                                          QStringLiteral("currency_rupee"));
    // A hint for on-screen keyboards that does not block letters, so the amount is kept as typed
    // text and left to checkAmount().
    amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    col->addWidget(DocumentWidgets::pair(m_party, amount, 2, 1, 16));
    FormField* notes = m_frame->textArea(QStringLiteral("notesController"), QStringLiteral("Remarks / Notes (Optional)"),
                                         QStringLiteral("notes"), 2);
    col->addWidget(notes);
    m_frame->addWidget(card);
    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("POST TO LEDGER"), [this] { postBrokerage(); }, 250, 48));
    m_frame->column()->addStretch();

    // Only index 1 means Receivable; any other index, -1 for no selection included, gives Payable.
    // The entry holds the short word, not the label shown.
    connect(type->comboBox(), &QComboBox::currentIndexChanged, this, [this](int i) {
        m_entry.type = i == 1 ? QStringLiteral("Receivable") : QStringLiteral("Payable");
    });
    connect(date, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_entry.date = d; });
    connect(amount->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_entry.amount = t; });
    // This signal carries no text, unlike the line edit's, so the content is read back from the
    // field.
    connect(notes->textArea(), &QPlainTextEdit::textChanged, this,
            [this, notes] { m_entry.notes = notes->textArea()->toPlainText(); });
    m_frame->addCheck(amount, [this] { return Brokerage::checkAmount(m_entry.amount); });
    m_frame->setLoading(false);
}

void BrokerageFormScreen::openSearchableDropdown()
{
    SearchableListModal::Options o;
    o.title = QStringLiteral("Select Broker / Party");
    o.items = m_accounts;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.subtitleBuilder = [](const Row& r) -> std::optional<QString> {
        return r.value(QStringLiteral("phone")).toString();
    };
    o.onSelected = [this](const QVariant& id, const QString& text, const Row&) {
        // An id that is not a whole number clears the account, although its name is still shown;
        // postBrokerage() then stops at the party notice.
        bool ok = false;
        const qint64 n = id.toString().toLongLong(&ok);
        m_entry.accountId = ok ? std::optional<qint64>(n) : std::nullopt;
        FormFrame::pickBoxOf(m_party)->setValue(text);
    };
    SearchableListModal::show(this, o);
}

void BrokerageFormScreen::postBrokerage()
{
    if (!m_frame->validate() || !TypedDateEdit::settleIn(this))
        return;
    if (!m_entry.accountId) {
        Notice::show(this, QString::fromUtf8(Brokerage::kSelectParty));
        return;
    }
    // Comes after every check that can return early, so a refused entry does not leave a save
    // begun.
    if (!m_frame->beginSave())
        return;
    // Copied because the database work may run after the form has changed or closed.
    const Brokerage::BrokerageEntry entry = m_entry;
    const qint64 tenant = Preferences::currentTenantId();
    m_frame->finishSave(LocalDatabaseService::instance().run([entry, tenant](DatabaseHandle& db) {
        return Brokerage::postBrokerage(db, entry, tenant);
    }),
                        QString::fromUtf8(Brokerage::kPosted));
}

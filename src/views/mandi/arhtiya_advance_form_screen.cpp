/*
 * Builds a form that creates a cash advance or edits a stored one, keeping all its state in one
 * entry that the widgets write into as they change. The constructor lays out the fields and
 * connects them, then initForm() reads the accounts through a database job and fill() copies a
 * stored advance into the fields. The party is picked from a searchable list over those accounts.
 * Saving runs the field checks, then the party check, and hands a copy of the entry to another
 * database job. Whether m_advance holds a row decides the mode throughout.
 */
#include "views/mandi/arhtiya_advance_form_screen.h"

#include "services/async.h"
#include "services/clock.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ArhtiyaAdvanceFormScreen::ArhtiyaAdvanceFormScreen(std::optional<Row> advance, QWidget* parent)
    : QWidget(parent), m_advance(std::move(advance))
{
    setObjectName(QStringLiteral("arhtiyaAdvanceFormScreen"));
    // Set before the widgets are built, because the date field starts from it and fill() later
    // passes it to entryFromRow() together with the stored row.
    m_entry.date = Clock::now().date();
    m_frame = FormFrame::fill(this, m_advance ? QStringLiteral("Edit Advance") : QStringLiteral("New Cash Advance"), 800);

    m_frame->addSection(QStringLiteral("Farmer / Party Details"));
    m_party = m_frame->pickBox(QStringLiteral("party"), QStringLiteral("Select Farmer / Party *"),
                               QStringLiteral("Tap to search farmer..."), [this] { openSearchableDropdown(); },
                               QStringLiteral("person"));
    m_frame->addWidget(m_party);
    if (m_advance) {
        // The disabled input is one half of the lock; openSearchableDropdown() also returns early
        // in edit mode, so the party stays fixed even if the picker is asked for by another route.
        m_party->input()->setEnabled(false);
        m_party->input()->setCursor(Qt::ForbiddenCursor);
        auto* locked = new QLabel(QStringLiteral("Farmer cannot be changed after advance is issued."));
        locked->setObjectName(QStringLiteral("partyLocked"));
        locked->setProperty("tone", QStringLiteral("orange"));
        m_frame->addWidget(locked);
    }

    m_frame->addSection(QStringLiteral("Advance & Interest Details"));
    FormField* principal = m_frame->lineEdit(QStringLiteral("principalController"), QStringLiteral("Principal Amount (₹) *"),
                                             QStringLiteral("currency_rupee"));
    m_principal = principal->lineEdit();
    m_principal->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QFont pf = m_principal->font();
    pf.setBold(true);
    pf.setPixelSize(18);
    m_principal->setFont(pf);
    m_date = new DateField(m_entry.date);
    m_date->setObjectName(QStringLiteral("advanceDate"));
    m_date->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    m_date->setRange(QDate(2020, 1, 1), QDate(2035, 1, 1));
    auto* dateField = new FormField(QStringLiteral("Date Given"), m_date);
    // The box starts from the entry's own rate, so the two agree before anything is typed; the
    // change handler is connected only further down.
    FormField* rate = m_frame->lineEdit(QStringLiteral("rateController"), QStringLiteral("Rate (%)"),
                                        QStringLiteral("percent"), m_entry.rate);
    m_rate = rate->lineEdit();
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_rate->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::rgba(Brand::green))); // the accent colour
    auto* rateCol = new QWidget;
    auto* rc = new QVBoxLayout(rateCol);
    rc->setContentsMargins(0, 0, 0, 0);
    rc->setSpacing(2);
    rc->addWidget(rate);
    auto* per = new QLabel(QStringLiteral("Per ₹100/mo."));
    per->setProperty("tone", QStringLiteral("muted"));
    rc->addWidget(per);
    m_frame->addRow({principal, dateField, rateCol}, {2, 2, 1});
    FormField* notes = m_frame->textArea(QStringLiteral("notesController"), QStringLiteral("Notes / Remarks (Optional)"),
                                         QStringLiteral("notes"), 2);
    m_notes = notes->textArea();
    m_frame->addWidget(notes);
    m_frame->addButtonRight(m_frame->saveButton(m_advance ? QStringLiteral("UPDATE ADVANCE") : QStringLiteral("RECORD ADVANCE"),
                                                [this] { saveAdvance(); }));
    m_frame->column()->addStretch();

    // From here on the fields write their raw text into m_entry. The checks and the save read the
    // entry, not the widgets, so a field without such a connection would be shown but never saved.
    connect(m_principal, &QLineEdit::textChanged, this, [this](const QString& t) { m_entry.principal = t; });
    connect(m_rate, &QLineEdit::textChanged, this, [this](const QString& t) { m_entry.rate = t; });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_entry.notes = m_notes->toPlainText(); });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_entry.date = d; });
    // checkFields() judges the whole entry and each check takes out its own field's message, so
    // both rely on the handlers above having stored the latest text.
    m_frame->addCheck(principal, [this] { return Advances::checkFields(m_entry).principal; });
    m_frame->addCheck(rate, [this] { return Advances::checkFields(m_entry).rate; });
    // Comes last because the read it starts ends in fill(), which writes to the widgets created
    // above.
    initForm();
}

void ArhtiyaAdvanceFormScreen::initForm()
{
    // The accounts are stored before fill() runs, as entryFromRow() is given them. If the read
    // fails, m_accounts stays empty, but the stored advance is still filled in and the loading
    // state still ends.
    whenFinished(this, LocalDatabaseService::instance().run([](DatabaseHandle& db) {
                     return db.querySql(QStringLiteral("SELECT id, name, phone FROM accounts ORDER BY id DESC"));
                 }),
                 [this](QFuture<Rows> f) {
                     if (auto accounts = valueOf(f, QStringLiteral("Error loading form data: ")))
                         m_accounts = std::move(*accounts);
                     fill();
                     m_frame->setLoading(false);
                 });
}

void ArhtiyaAdvanceFormScreen::fill()
{
    if (m_advance) {
        m_entry = Advances::entryFromRow(*m_advance, m_accounts, m_entry.date);
        FormFrame::pickBoxOf(m_party)->setValue(m_entry.partyName);
        // The setters below fire the change handlers, which assign to m_entry. Reading from a copy
        // keeps the source values steady while the entry is being written to.
        const Advances::AdvanceEntry e = m_entry;
        m_principal->setText(e.principal);
        m_rate->setText(e.rate);
        m_notes->setPlainText(e.notes);
        // A date outside the picker's range stays as stored until one is picked.
        m_date->setDate(e.date);
        // Undoes whatever the handlers changed during filling, so a form saved untouched carries
        // the values entryFromRow() gave.
        m_entry = e;
    }
}

void ArhtiyaAdvanceFormScreen::openSearchableDropdown()
{
    if (m_advance)
        return;
    SearchableListModal::Options o;
    o.title = QStringLiteral("Select Farmer");
    o.items = m_accounts;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.searchHint = QStringLiteral("Search by name or phone...");
    o.searchKeys = {QStringLiteral("name"), QStringLiteral("phone")};
    o.subtitleBuilder = [](const Row& r) -> std::optional<QString> {
        const QString phone = r.value(QStringLiteral("phone")).toString();
        return phone.isEmpty() ? QStringLiteral("No Phone") : phone;
    };
    o.onSelected = [this](const QVariant& id, const QString&, const Row& item) {
        bool ok = false;
        // An id of "42" becomes 42. Text that is not a whole number sets ok to false and leaves
        // the entry without a party id, which saveAdvance() then refuses.
        const qint64 n = id.toString().toLongLong(&ok);
        m_entry.accountId = ok ? std::optional<qint64>(n) : std::nullopt;
        m_entry.partyName = item.value(QStringLiteral("name")).toString();
        FormFrame::pickBoxOf(m_party)->setValue(m_entry.partyName);
    };
    SearchableListModal::show(this, o);
}

void ArhtiyaAdvanceFormScreen::saveAdvance()
{
    if (!m_frame->validate())
        return;
    // The party box has no check registered with the frame, so a missing party is caught here and
    // told in a notice.
    if (!m_entry.accountId) {
        Notice::show(this, QString::fromUtf8(Advances::kSelectParty));
        return;
    }
    // Comes after both checks, so a refused entry never starts a save; a false result ends the
    // call before a job is queued.
    if (!m_frame->beginSave())
        return;
    std::optional<qint64> editId;
    if (m_advance)
        editId = m_advance->value(QStringLiteral("id")).toLongLong();
    // The job gets its own copies of the entry, tenant and time and no pointer to the screen, so
    // later typing cannot alter what is being written.
    const Advances::AdvanceEntry entry = m_entry;
    const qint64 tenant = Preferences::currentTenantId();
    const QDateTime now = Clock::now();
    m_frame->finishSave(LocalDatabaseService::instance().run([entry, editId, tenant, now](DatabaseHandle& db) {
        return Advances::saveAdvance(db, entry, editId, tenant, now);
    }),
                        QString::fromUtf8(Advances::kSaved));
}

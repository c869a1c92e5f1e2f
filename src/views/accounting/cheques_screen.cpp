/*
 * Lists the cheques in a searchable register and lets the user change the status of a pending one.
 * The constructor gives the frame its columns, its loader and its row actions, and then starts the
 * first load. Each status change follows one path: a dialog collects the answer, a ChequeService
 * function builds the row to write, and writeStatus() saves it and reloads the register on
 * success. Creating and editing are left to ChequeFormScreen, which openForm() pushes through the
 * frame.
 */
#include "views/accounting/cheques_screen.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/cheque_service.h"
#include "services/clock.h"
#include "services/local_db_service.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "views/accounting/cheque_form_screen.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"
#include "widgets/save_ending.h"
#include "widgets/typed_entries.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ChequeService;

namespace {

// Returns the absent text when the key is missing or its value is null. A value that is present
// but empty comes back empty, so it does not turn into the "-" that some columns pass in.
QString chequeText(const Row& r, const char* key, const QString& absent = {})
{
    const QVariant v = r.value(QLatin1String(key));
    return v.isNull() ? absent : v.toString();
}

// The object name is derived from the caption, so changing a caption also changes the name by
// which the button is found. Without a variant the property stays unset and the button keeps its
// default look.
QPushButton* dialogButton(const QString& text, QWidget* parent, const char* variant = nullptr)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(Dialogs::objectNameFor(text));
    if (variant)
        b->setProperty("variant", QString::fromLatin1(variant));
    return b;
}

} // namespace

ChequesScreen::ChequesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chequesScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by party, cheque no, or status..."), 3, 5);
    // A row is searched by the same three values that the search hint names; a missing one
    // contributes an empty text.
    m_frame->setSearchedTexts([](const Row& r) {
        return QStringList{chequeText(r, "party_name"), chequeText(r, "cheque_no"), chequeText(r, "status")};
    });
    m_frame->setEmptyText(QStringLiteral("No cheques found."), QStringLiteral("money"));
    // loadRegister is static and receives only the database handle, so the load does not touch the
    // screen's widgets or members.
    m_frame->setLoader(RegisterFrame::databaseLoader(&ChequesScreen::loadRegister),
                       QStringLiteral("Error fetching cheques locally: "));
    m_frame->setRowActivated([this](const Row& r) { openForm(r); });
    m_frame->setColumns(
        {{QStringLiteral("Due Date")},
         {QStringLiteral("Cheque No.")},
         {QStringLiteral("Party Name")},
         {QStringLiteral("Type")},
         {QStringLiteral("Amount (₹)"), true},
         {QStringLiteral("Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& r, int column) -> RegisterCell {
            switch (column) {
            case 0:
                return RegisterCell::plain(chequeText(r, "due_date", QStringLiteral("-")));
            case 1: {
                // The second line, "Security", exists only for security cheques; the others pass
                // nullopt and show the number alone.
                const bool security = isSecurity(r.value(QStringLiteral("is_security_only")));
                RegisterCell c = RegisterCell::twoLines(
                    chequeText(r, "cheque_no", QStringLiteral("-")),
                    security ? std::optional<QString>(QStringLiteral("Security")) : std::nullopt, Brand::amber, 11);
                c.secondBadge = true;
                c.color = Brand::green;
                return c;
            }
            case 2:
                return RegisterCell::iconText(QStringLiteral("business"), Brand::muted, chequeText(r, "party_name"));
            case 3:
                return RegisterCell::plain(chequeText(r, "type", QStringLiteral("-")));
            case 4:
                return RegisterCell::strong(QStringLiteral("₹") + amountText(r.value(QStringLiteral("amount"))));
            case 5: {
                const QString status = chequeText(r, "status");
                return RegisterCell::chipOf(status.toUpper(), statusColor(status));
            }
            default: {
                // The actions capture the row by value because r is a reference that belongs to
                // this call, while the buttons are clicked later.
                QList<RegisterAction> actions{
                    {QStringLiteral("edit"), QStringLiteral("Edit Cheque"), RegisterFrame::editColor(), [this, r] { openForm(r); }}};
                // Clearing and dishonouring are offered only while isPending() holds. A cheque in
                // another state keeps just the edit action.
                if (isPending(r)) {
                    actions.append({QStringLiteral("check_circle"), QStringLiteral("Clear Cheque"), Brand::emerald,
                                    [this, r] { showClearChequeDialog(r); }});
                    actions.append({QStringLiteral("cancel"), QStringLiteral("Dishonor / Bounce"), Brand::red,
                                    [this, r] { showBounceDialog(r); }});
                }
                return RegisterCell::buttons(actions);
            }
            }
        });
    RegisterFrame::mount(this, m_frame, QStringLiteral("Cheques (PDC)"), QStringLiteral("Cheques (PDC)"),
                         RegisterFrame::floatingButton(QStringLiteral("Log Cheque"), [this] { openForm(); }));
    // The first load comes last, when the loader and the columns are in place.
    fetchCheques();
}

// Reads cheques and accounts through the same handle and lets shownCheques() combine them, since
// the register shows a party with each cheque.
Rows ChequesScreen::loadRegister(DatabaseHandle& db)
{
    const QVariantMap cheques = ApiService::getApiOn(db, QStringLiteral("cheques"));
    const QVariantMap accounts = ApiService::getApiOn(db, QStringLiteral("accounts"));
    return shownCheques(ApiService::parseSafeList(cheques.value(QStringLiteral("data")), QStringLiteral("cheques")),
                        ApiService::parseSafeList(accounts.value(QStringLiteral("data")), QStringLiteral("accounts")));
}

void ChequesScreen::fetchCheques()
{
    m_frame->reload();
}

// Without a cheque the form opens for a new one. The frame is given a function that creates the
// form, and the lambda holds its own copy of the row, so it does not depend on how long the
// caller's row lives.
void ChequesScreen::openForm(const std::optional<Row>& cheque)
{
    m_frame->pushForm(this, [cheque] { return new ChequeFormScreen(cheque); });
}

// The shared ending of clearing and dishonouring. The register is read again only when
// SaveEnding::report() returns true; after a failed write the rows on screen stay as they are.
void ChequesScreen::writeStatus(const Row& row, const QString& successText)
{
    HeldWrite::whenDone(this, ApiService().save(QStringLiteral("cheques"), row), [this, successText](const Outcome& done) {
        if (SaveEnding::report(this, done, successText))
            fetchCheques();
    });
}

// Asks whether the cheque bounced or was returned, and writes the status only for one of these two
// answers. Cancel closes the dialog without a write.
void ChequesScreen::showBounceDialog(const Row& cheque)
{
    auto* dlg = new OverlayHost(this, {.maxWidth = 440, .minWidth = 380});
    dlg->setObjectName(QStringLiteral("bounceDialog"));
    QWidget* panel = dlg->panel();
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(24, 24, 24, 16);
    auto* title = new QLabel(QStringLiteral("Cheque Dishonored"), panel);
    title->setObjectName(QStringLiteral("dialogTitle"));
    auto* text = new QLabel(QStringLiteral("Mark Cheque #") + chequeText(cheque, "cheque_no")
                                + QStringLiteral(" as Bounced or Returned?"),
                            panel);
    text->setWordWrap(true);
    lay->addWidget(title);
    lay->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* cancel = dialogButton(QStringLiteral("Cancel"), panel, "text");
    QPushButton* returned = dialogButton(QStringLiteral("Returned"), panel, "muted");
    QPushButton* bounced = dialogButton(QStringLiteral("Bounced"), panel, "danger");
    buttons->addWidget(cancel);
    buttons->addWidget(returned);
    buttons->addWidget(bounced);
    lay->addLayout(buttons);
    // The id is taken out now, so the button handlers need no copy of the whole row.
    const qint64 id = cheque.value(QStringLiteral("id")).toLongLong();
    connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    for (QPushButton* b : {returned, bounced}) {
        // The button's caption is itself the answer: a click on "Bounced" calls dishonourRow(id,
        // "Bounced"). Rewording or translating these two captions would therefore change the value
        // passed on, not just the label.
        connect(b, &QPushButton::clicked, this, [this, dlg, b, id] {
            // The button belongs to the dialog's panel, so its text is read before accept() closes
            // the dialog.
            const QString answer = b->text();
            dlg->accept();
            writeStatus(dishonourRow(id, answer), QStringLiteral("Cheque status updated"));
        });
    }
    // open() returns at once; the answer arrives later through the clicked handlers.
    dlg->open();
}

// Reads the bank accounts first and builds the dialog in the completion handler, so the list of
// banks is ready when it opens. The cheque is captured by value because the caller's reference may
// no longer be valid by then.
void ChequesScreen::showClearChequeDialog(const Row& cheque)
{
    whenFinished(this,
                 LocalDatabaseService::instance().run([](DatabaseHandle& db) {
                     return bankAccounts(ApiService::parseSafeList(
                         ApiService::getApiOn(db, QStringLiteral("accounts")).value(QStringLiteral("data")),
                         QStringLiteral("accounts")));
                 }),
                 [this, cheque](QFuture<Rows> done) {
                     Rows banks;
                     // Without a readable account list there is nothing to choose from, so a
                     // failed read ends here and no dialog opens.
                     if (auto read = valueOf(done))
                         banks = std::move(*read);
                     else
                         return;
                     // With no bank the Clear Cheque button could never become enabled, so the
                     // user gets a notice instead of the dialog.
                     if (banks.isEmpty()) {
                         Notice::show(this, QStringLiteral("No Bank Accounts found in Ledger."));
                         return;
                     }
                     auto* dlg = new OverlayHost(this, {.maxWidth = 460, .minWidth = 380});
                     dlg->setObjectName(QStringLiteral("clearChequeDialog"));
                     QWidget* panel = dlg->panel();
                     auto* lay = new QVBoxLayout(panel);
                     lay->setContentsMargins(24, 24, 24, 16);
                     lay->setSpacing(12);
                     auto* title = new QLabel(QStringLiteral("Clear Cheque"), panel);
                     title->setObjectName(QStringLiteral("dialogTitle"));
                     auto* line = new QLabel(QStringLiteral("Cheque #") + chequeText(cheque, "cheque_no")
                                                 + QStringLiteral(" • ₹")
                                                 + amountText(cheque.value(QStringLiteral("amount"))),
                                             panel);
                     line->setObjectName(QStringLiteral("chequeLine"));
                     Theme::setTone(line, QStringLiteral("green"));
                     auto* bank = new QComboBox(panel);
                     bank->setObjectName(QStringLiteral("depositBank"));
                     bank->setPlaceholderText(QStringLiteral("Deposit to Bank *"));
                     // Each entry carries its account id as item data, so two banks with the same
                     // name remain distinct.
                     for (const Row& b : banks)
                         bank->addItem(chequeText(b, "name"), b.value(QStringLiteral("id")).toLongLong());
                     // No bank is preselected. Index -1 shows the placeholder and makes the user
                     // choose where the money is recorded.
                     bank->setCurrentIndex(-1);
                     auto* date = new DateField(Clock::now().date(), panel);
                     date->setObjectName(QStringLiteral("clearanceDate"));
                     lay->addWidget(title);
                     lay->addWidget(line);
                     lay->addWidget(new QLabel(QStringLiteral("Deposit to Bank *"), panel));
                     lay->addWidget(bank);
                     lay->addWidget(new QLabel(QStringLiteral("Clearance Date"), panel));
                     lay->addWidget(date);
                     auto* buttons = new QHBoxLayout;
                     buttons->addStretch();
                     QPushButton* cancel = dialogButton(QStringLiteral("Cancel"), panel, "text");
                     QPushButton* clear = dialogButton(QStringLiteral("Clear Cheque"), panel);
                     // Disabled explicitly, because the index was set before the signal below is
                     // connected. Choosing a bank gives an index of 0 or more and enables the
                     // button.
                     clear->setEnabled(false);
                     buttons->addWidget(cancel);
                     buttons->addWidget(clear);
                     lay->addLayout(buttons);
                     connect(bank, &QComboBox::currentIndexChanged, clear,
                             [clear](int index) { clear->setEnabled(index >= 0); });
                     connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
                     const qint64 id = cheque.value(QStringLiteral("id")).toLongLong();
                     connect(clear, &QPushButton::clicked, this, [this, dlg, bank, date, id] {
                         // The bank and the date are read before accept(), while the dialog that
                         // owns both widgets is still open. The button is enabled only with a bank
                         // chosen, so the current data holds an id.
                         const qint64 bankId = bank->currentData().toLongLong();
                         const QDate on = date->date();
                         dlg->accept();
                         processClearance(id, bankId, on);
                     });
                     TypedEntries::watch(panel);
                     dlg->open();
                 });
}

// Writes the clearance without asking anything. It is public and makes no check of its own, so a
// caller must pass the ids of an existing cheque and bank account.
void ChequesScreen::processClearance(qint64 chequeId, qint64 bankId, const QDate& clearedOn)
{
    writeStatus(clearanceRow(chequeId, bankId, clearedOn), QStringLiteral("Cheque Cleared Successfully!"));
}

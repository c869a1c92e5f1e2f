/*
 * Edits the header fields and the debit and credit lines of one voucher and posts it on the
 * database worker. After build() has made the widgets, initForm() loads the accounts, plus the
 * voucher if an id was given, and fills the form from its callback. m_lines is the source for the
 * entry rows: typing and picking write into it, rebuildRows() recreates the row widgets from it,
 * and refreshTotals() derives the totals, the status and the state of the Post button. A filled
 * m_postedFrom disables the inputs and turns away adding, removing and saving.
 */
#include "views/accounting/voucher_form_screen.h"

#include "services/async.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/accounting/summary_box.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace VoucherService;

namespace {

// Shared by each row's remove button and the gap at the end of the heading line. The two must stay
// equal, or the amount headings drift off their columns.
constexpr int kRemoveWidth = 32;

// Result of one background load, so that accounts and voucher reach the form together. The voucher
// keeps its default value when the form was opened without an id.
struct FormData {
    Rows accounts;
    LoadedVoucher voucher;
};


} // namespace

VoucherFormScreen::VoucherFormScreen(std::optional<qint64> voucherId, QWidget* parent)
    : QWidget(parent), m_voucherId(voucherId), m_date(Clock::now().date())
{
    setObjectName(QStringLiteral("voucherFormScreen"));
    m_frame = FormFrame::fillFramed(this, voucherId ? QStringLiteral("Edit Voucher") : QStringLiteral("New Double-Entry Voucher"),
                                    QStringLiteral("Voucher Entries"), 900);
    // Must come before initForm(), whose callback writes into the widgets made here.
    build();
    initForm();
}

void VoucherFormScreen::build()
{
    FormFrame* f = m_frame;
    m_readOnly = new PaintedText(14, true);
    m_readOnly->setObjectName(QStringLiteral("readOnlyNotice"));
    m_readOnly->setColour(Brand::amber);
    m_readOnly->hide();
    f->addWidget(m_readOnly);

    f->addSection(QStringLiteral("Voucher Details"));
    FormField* type = f->comboBox(QStringLiteral("voucherType"), QStringLiteral("Voucher Type"), voucherTypes(),
                                  QStringLiteral("Journal"));
    m_type = type->comboBox();
    FormField* ref = f->lineEdit(QStringLiteral("refNoController"), QStringLiteral("Reference No"));
    m_ref = ref->lineEdit();
    m_dateButton = new DateField(m_date);
    m_dateButton->setObjectName(QStringLiteral("voucherDate"));
    connect(m_dateButton, &DateField::dateChosen, this, &VoucherFormScreen::setDate);
    f->addRow({type, ref, new FormField(QStringLiteral("Date"), m_dateButton)});
    FormField* narration = f->lineEdit(QStringLiteral("narrationController"), QStringLiteral("Narration / Description"));
    m_narration = narration->lineEdit();
    f->addWidget(narration);

    // Made here but added to the frame only after the Add Row line, so that it ends up directly
    // above the entry rows.
    auto* heading = new QWidget;
    auto* hl = new QHBoxLayout(heading);
    hl->setContentsMargins(0, 0, 0, 0);
    f->addSection(QStringLiteral("Ledger Entries (Dr = Cr)"));
    m_addRow = new QPushButton(QStringLiteral("Add Row"));
    m_addRow->setObjectName(QStringLiteral("addRow"));
    connect(m_addRow, &QPushButton::clicked, this, &VoucherFormScreen::addEntryRow);
    auto* addLine = new QWidget;
    auto* al = new QHBoxLayout(addLine);
    al->setContentsMargins(0, 0, 0, 0);
    al->addStretch(1);
    al->addWidget(m_addRow);
    f->addWidget(addLine);
    // The headings stand over the row's columns: same stretches, and the
    // remove button's width at the end.
    hl->addWidget(new QLabel(QStringLiteral("Ledger Account")), 3);
    for (const QString& text : {QStringLiteral("Debit (Dr)"), QStringLiteral("Credit (Cr)")}) {
        auto* l = new QLabel(text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        hl->addWidget(l, 1);
    }
    hl->addSpacing(kRemoveWidth);
    f->addWidget(heading);
    // The rows get a box and layout of their own, so rebuildRows() can empty and refill them
    // without touching the rest of the form.
    m_rowsBox = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    f->addWidget(m_rowsBox);

    auto* footer = new QWidget;
    auto* fl = new QHBoxLayout(footer);
    fl->setContentsMargins(0, 8, 0, 0);
    auto* totals = new QVBoxLayout;
    m_totalDr = new QLabel;
    m_totalDr->setObjectName(QStringLiteral("totalDebit"));
    m_totalCr = new QLabel;
    m_totalCr->setObjectName(QStringLiteral("totalCredit"));
    m_status = new PaintedText(14, true);
    m_status->setObjectName(QStringLiteral("balanceStatus"));
    totals->addWidget(m_totalDr);
    totals->addWidget(m_totalCr);
    totals->addWidget(m_status);
    fl->addLayout(totals, 1);
    f->addWidget(footer);
    m_post = f->saveButton(QStringLiteral("POST VOUCHER"), [this] { saveVoucher(); }, 250, 48);
    // Out of balance it is grey, not the faded green of a save running.
    m_post->setStyleSheet(m_post->styleSheet()
                          + QStringLiteral(" QPushButton[balanced=\"false\"] { background: %1; }").arg(Theme::rgba(Brand::faint)));
    f->addButtonRight(m_post);
    // Gives the labels and the button their first state while m_lines is still empty. It needs the
    // total labels, the status and the Post button, so it stands at the end.
    refreshTotals();
}

void VoucherFormScreen::initForm()
{
    // Id and date are copied into locals for the worker to capture, so the database job reads no
    // members of this widget.
    const std::optional<qint64> id = m_voucherId;
    const QDate today = m_date;
    whenFinished(this,
                 LocalDatabaseService::instance().run([id, today](DatabaseHandle& db) {
                     FormData d;
                     d.accounts = loadAccounts(db);
                     if (id) {
                         // Lookup from account id to name for loadVoucher(), made from the
                         // accounts read in the same job and needed only when editing.
                         QHash<qint64, QString> names;
                         for (const Row& a : d.accounts)
                             names.insert(a.value(QStringLiteral("id")).toLongLong(),
                                          a.value(QStringLiteral("name")).toString());
                         d.voucher = loadVoucher(db, *id, names, today);
                     }
                     return d;
                 }),
                 [this](QFuture<FormData> done) {
                     // A failed load gives no value and skips the filling, but the steps after
                     // this block still run, so the loading state ends either way.
                     if (const auto read = valueOf(done, QStringLiteral("Error loading offline form data: "))) {
                         const FormData& d = *read;
                         m_accounts = d.accounts;
                         if (!m_voucherId) {
                             // A new voucher starts with two blank lines, the same minimum that
                             // removeEntryRow() keeps.
                             m_lines = {VoucherLine{}, VoucherLine{}};
                         } else if (d.voucher.found) {
                             const VoucherEntry& e = d.voucher.entry;
                             m_type->setCurrentText(e.type);
                             // On a combo box that is not editable, setCurrentText() does nothing
                             // for a text missing from the list. Comparing afterwards catches a
                             // stored type outside voucherTypes(); it is then added and selected,
                             // so that saving does not change the voucher's type.
                             if (m_type->currentText() != e.type) {
                                 m_type->addItem(e.type);
                                 m_type->setCurrentText(e.type);
                             }
                             m_ref->setText(e.refNo);
                             m_narration->setText(e.narration);
                             setDate(e.date);
                             m_lines = e.lines;
                             m_postedFrom = d.voucher.postedFrom;
                         }
                     }
                     // m_postedFrom was filled just above, so this is the first moment the form
                     // can turn read-only. rebuildRows() has to follow, because it asks the same
                     // question for the fields of each row.
                     if (isReadOnly()) {
                         m_readOnly->setText(readOnlyText(m_postedFrom));
                         m_readOnly->show();
                         for (QWidget* w : std::initializer_list<QWidget*>{m_type, m_ref, m_narration, m_dateButton, m_addRow})
                             w->setEnabled(false);
                         m_post->hide();
                         m_addRow->hide();
                     }
                     rebuildRows();
                     m_frame->setLoading(false);
                 });
}

void VoucherFormScreen::rebuildRows()
{
    // takeAt() gives up the layout item while the widget stays with its parent, so both are
    // deleted. The old rows must be gone before new ones are made, because names such as
    // ledgerAccount0 are used again and looked up with findChild().
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool editable = !isReadOnly();
    for (int i = 0; i < m_lines.size(); ++i) {
        auto* row = new QWidget;
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 2, 0, 2);
        auto* account = new PickBox(QStringLiteral("Tap to Select Ledger Account *"), QStringLiteral("account_balance"));
        account->setObjectName(QStringLiteral("ledgerAccount%1").arg(i));
        if (m_lines[i].accountId)
            account->setValue(m_lines[i].accountName);
        account->setEnabled(editable);
        connect(account, &QPushButton::clicked, this, [this, i] {
            m_frame->openPicker(QStringLiteral("Select Ledger Account"), m_accounts,
                                [this, i](const QVariant& id, const QString& text) {
                                    // An id that yields no number is dropped, and the line keeps
                                    // the account it had.
                                    if (const auto v = idFromText(id))
                                        chooseAccount(i, *v, text);
                                });
        });
        auto* dr = new QLineEdit(m_lines[i].debit);
        dr->setObjectName(QStringLiteral("debit%1").arg(i));
        auto* cr = new QLineEdit(m_lines[i].credit);
        cr->setObjectName(QStringLiteral("credit%1").arg(i));
        for (QLineEdit* e : {dr, cr}) {
            // Unsigned amounts only: a typed minus sign never reaches a line.
            auto* v = new QDoubleValidator(0, 1e12, 4, e);
            // Standard notation keeps exponents out, so an amount cannot be typed as 1e5.
            v->setNotation(QDoubleValidator::StandardNotation);
            e->setValidator(v);
            e->setAlignment(Qt::AlignRight);
            e->setReadOnly(!editable);
        }
        // textEdited fires for typing but not for setText(), so writing the other field does not
        // set off its handler in turn. The credit field is refreshed from the line because
        // typeDebit() works on the whole line, not on the debit alone.
        connect(dr, &QLineEdit::textEdited, this, [this, i, cr](const QString& t) {
            typeDebit(m_lines[i], t);
            cr->setText(m_lines[i].credit);
            refreshTotals();
        });
        connect(cr, &QLineEdit::textEdited, this, [this, i, dr](const QString& t) {
            typeCredit(m_lines[i], t);
            dr->setText(m_lines[i].debit);
            refreshTotals();
        });
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeRow%1").arg(i));
        remove->setToolTip(QStringLiteral("Remove Row"));
        remove->setText(QStringLiteral("✕"));
        remove->setFixedWidth(kRemoveWidth);
        QSizePolicy keep = remove->sizePolicy();
        keep.setRetainSizeWhenHidden(true); // the columns stay under their headings
        remove->setSizePolicy(keep);
        remove->setVisible(editable);
        connect(remove, &QToolButton::clicked, this, [this, i] { removeEntryRow(i); });
        l->addWidget(account, 3);
        l->addWidget(dr, 1);
        l->addWidget(cr, 1);
        l->addWidget(remove);
        m_rowsLayout->addWidget(row);
    }
    // The set of lines may have changed, so the sums and the Post button are worked out again.
    refreshTotals();
}

void VoucherFormScreen::refreshTotals()
{
    const Totals t = totals();
    m_totalDr->setText(QStringLiteral("Total Debit (Dr): ") + Format::money(t.debit));
    m_totalCr->setText(QStringLiteral("Total Credit (Cr): ") + Format::money(t.credit));
    const bool balanced = isBalanced(t);
    m_status->setText(balanced ? QStringLiteral("✔ Voucher Balanced") : QStringLiteral("⚠ Out of Balance"));
    m_status->setColour(balanced ? Brand::green : Brand::red);
    // Posting needs all three: balanced totals, no save in progress and a voucher that is not
    // read-only.
    m_post->setEnabled(balanced && !m_frame->isSaving() && !isReadOnly());
    // Changing a dynamic property does not restyle a widget, so unpolish and polish make the style
    // sheet rule match anew; this is done only when the value changes. The isValid() test covers
    // the first call: an unset property reads as false, so an unbalanced form would otherwise
    // never store its false and never turn grey.
    if (m_post->property("balanced").toBool() != balanced || !m_post->property("balanced").isValid()) {
        m_post->setProperty("balanced", balanced);
        m_post->style()->unpolish(m_post);
        m_post->style()->polish(m_post);
    }
}

void VoucherFormScreen::addEntryRow()
{
    if (isReadOnly())
        return;
    m_lines.append(VoucherLine{});
    rebuildRows();
    // The box exists only after the rebuild, so it is looked up by name. With two lines before,
    // the new one has index 2 and its box is ledgerAccount2.
    KeyboardNav::focusAdded(findChild<PickBox*>(QStringLiteral("ledgerAccount%1").arg(m_lines.size() - 1)));
}

void VoucherFormScreen::removeEntryRow(int index)
{
    if (isReadOnly() || index < 0 || index >= m_lines.size())
        return;
    // With three lines one can go; with two the removal is refused and the user is told why.
    if (m_lines.size() <= 2) {
        Notice::show(this, QStringLiteral("Vouchers require at least two ledger entries."));
        return;
    }
    m_lines.removeAt(index);
    rebuildRows();
}

// Updates the line and its one box in place. The number of lines stays the same, so the indexes
// held by the other rows remain right and no rebuild is needed.
void VoucherFormScreen::chooseAccount(int index, qint64 id, const QString& name)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines[index].accountId = id;
    m_lines[index].accountName = name;
    if (auto* box = findChild<PickBox*>(QStringLiteral("ledgerAccount%1").arg(index)))
        box->setValue(name);
}

// Called for a date picked in the field as well as for a loaded voucher. It keeps m_date, which
// entry() reads, equal to the date on show.
void VoucherFormScreen::setDate(const QDate& date)
{
    m_date = date;
    m_dateButton->setDate(date);
}

// Collects the widgets' texts and m_lines into an independent value. The id stays empty when the
// form was opened without one.
VoucherEntry VoucherFormScreen::entry() const
{
    VoucherEntry e;
    e.id = m_voucherId;
    e.type = m_type->currentText();
    e.date = m_date;
    e.refNo = m_ref->text();
    e.narration = m_narration->text();
    e.lines = m_lines;
    return e;
}

void VoucherFormScreen::saveVoucher()
{
    if (isReadOnly())
        return;
    // The check and the posting use this same copy, so later changes in the form do not reach a
    // save already under way.
    const VoucherEntry e = entry();
    const QString problem = problemOf(e);
    if (!problem.isEmpty()) {
        Notice::show(this, problem);
        return;
    }
    // Comes after the checks, so a rejected entry does not put the frame into its saving state. If
    // the frame declines, nothing is posted.
    if (!m_frame->beginSave())
        return;
    // Read before the job is queued and captured by value together with the entry.
    const qint64 tenant = Preferences::currentTenantId();
    m_frame->finishSave(LocalDatabaseService::instance().run(
                            [e, tenant](DatabaseHandle& db) { return postVoucher(db, e, tenant); }),
                        QStringLiteral("Voucher Saved Successfully!"), QStringLiteral("Offline Voucher Save Error: "));
}

/*
 * Shows one account's ledger over a date range, with a picker for the account and a tile for the
 * range. Choosing either updates the members and the header, then fetchLedger() installs a loader
 * for those values and reloads the table. The loader reads the ledger, withMarkers() adds the
 * opening row and the cell functions tell the row kinds apart by a marker column. When a load
 * finishes, the picker's list and a still unknown account name are copied back into the screen.
 */
#include "views/accounting/party_ledger_screen.h"

#include "services/bounds.h"
#include "services/clock.h"
#include "services/format.h"
#include "ui/theme.h"
#include "views/accounting/accounting_date_field.h"
#include "widgets/form_frame.h"
#include "ui/icons.h"
#include "widgets/register_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace BooksService;

namespace {
// Column that marks the added rows as "opening" or "none". Real ledger lines hold null there,
// which reads as empty text and so matches neither.
const QString kLedgerKind = QStringLiteral("_row_kind");

// The ledger's lines between an opening row and, when there are none, a row saying so.
RowTable withMarkers(const PartyLedger& l)
{
    // Extra columns go after the ledger's own and only where the name is not there yet, so the
    // ledger's columns keep their positions and the copy loop below can address them by index.
    const QStringList extra{kLedgerKind, QStringLiteral("amount"), QStringLiteral("side")};
    QStringList columns = l.entries.columns();
    for (const QString& c : extra)
        if (!columns.contains(c))
            columns << c;
    RowTable rows(columns);
    // The table is filled cell by cell, so a marker row has to append one value for each column,
    // in column order; leaving one out would shift the cells that follow.
    const auto marker = [&](const QString& kind, const QVariant& amount, const QVariant& side) {
        for (const QString& c : std::as_const(columns))
            rows.appendValue(c == kLedgerKind ? QVariant(kind) : c == extra[1] ? amount : c == extra[2] ? side : QVariant());
    };
    marker(QStringLiteral("opening"), l.openingBalance.rupees(), l.openingType);
    // With 8 ledger columns and none of the three extras among them, the table is 11 wide: cells 0
    // to 7 are copied from the entry and 8 to 10 are padded with null.
    const int own = l.entries.columnCount();
    for (qsizetype i = 0; i < l.entries.size(); ++i)
        for (int c = 0; c < columns.size(); ++c)
            rows.appendValue(c < own ? l.entries.at(i, c) : QVariant());
    // An empty period still gives two rows, the opening balance and the notice, so the balance
    // stays visible.
    if (l.entries.isEmpty())
        marker(QStringLiteral("none"), {}, {});
    return rows;
}

// A value that fails the stored-amount check shows the invalid text instead of a number. Zero and
// negative values show blank, so a line with debit 500 and credit 0 fills only the debit column.
QString amountCell(const QVariant& v)
{
    if (!Bounds::isStoredAmount(v))
        return Bounds::shownInvalid();
    const double n = Format::readNumber(v);
    return n > 0 ? Format::fixed2(n) : QString();
}

// The opening row: the balance under the side it stands on.
RegisterCell partyOpeningCell(const Row& r, int column)
{
    // With side "Dr" and amount 1200, the figure appears in the debit column and again under the
    // balance with "Dr" below it, while credit stays blank.
    const QString side = r.value(QStringLiteral("side")).toString();
    const QString amount = Format::fixed2(r.value(QStringLiteral("amount")).toDouble());
    RegisterCell c;
    switch (column) {
    case 0: c = RegisterCell::strong(QStringLiteral("Opening Balance")); break;
    case 1: c = RegisterCell::plain(side == QLatin1String("Dr") ? amount : QString()); break;
    case 2: c = RegisterCell::plain(side == QLatin1String("Cr") ? amount : QString()); break;
    default: c = RegisterCell::twoLines(amount, side, Brand::muted, 11); break;
    }
    // The opening row is set apart on light amber.
    c.fill = Theme::withAlpha(Brand::amber, 0.12);
    return c;
}

RegisterCell partyLedgerCell(const Row& r, int column)
{
    // The marker rows are answered first because they hold null in the date, debit, credit and
    // balance fields that the code below reads.
    const QString kind = r.value(kLedgerKind).toString();
    if (kind == QLatin1String("none"))
        return column == 0 ? RegisterCell::mutedText(QStringLiteral("No transactions in this period."))
                           : RegisterCell::plain(QString());
    if (kind == QLatin1String("opening"))
        return partyOpeningCell(r, column);
    switch (column) {
    case 0: {
        QString second = r.value(QStringLiteral("particulars")).toString();
        // A line without a reference type keeps two lines of text. With type "Bill" and id 12 the
        // third line reads "Ref: Bill - 12".
        const QVariant refType = r.value(QStringLiteral("ref_type"));
        // The reference on a third line of its own.
        if (!refType.isNull())
            second += QStringLiteral("\nRef: ") + refType.toString() + QStringLiteral(" - ")
                      + r.value(QStringLiteral("ref_id")).toString();
        return RegisterCell::twoLines(r.value(QStringLiteral("date")).toString(), second, Brand::muted);
    }
    case 1: return RegisterCell::plain(amountCell(r.value(QStringLiteral("debit"))));
    case 2: return RegisterCell::plain(amountCell(r.value(QStringLiteral("credit"))));
    default:
        return RegisterCell::twoLines(Format::fixed2(r.value(QStringLiteral("running_balance")).toDouble()),
                                      r.value(QStringLiteral("balance_type")).toString(), Brand::muted, 11);
    }
}

} // namespace

// With an account id the ledger loads at once; without one the first load brings only the picker's
// list. The list object is allocated here, so a click on the picker before that load ends finds an
// empty list and not a null pointer.
PartyLedgerScreen::PartyLedgerScreen(std::optional<qint64> accountId, QWidget* parent)
    : QWidget(parent), m_accountId(accountId), m_accounts(std::make_shared<Rows>())
{
    setObjectName(QStringLiteral("partyLedgerScreen"));
    const QDate today = Clock::now().date();
    m_start = defaultLedgerStart(today);
    m_end = today;
    m_frame = new RegisterFrame;
    // Creates m_account and m_range, so it has to come before the connections below.
    QWidget* header = buildHeader();
    m_frame->searchField()->parentWidget()->hide(); // a report without search
    m_frame->setSummary(header);
    connect(m_account, &QPushButton::clicked, this, [this] {
        SearchableListModal::Options o;
        o.title = QStringLiteral("Select Account / Ledger");
        o.items = *m_accounts;
        o.isDesktop = SearchableListModal::isDesktopFor(this);
        // The id comes back as a variant; one that does not convert is ignored and the current
        // account stays.
        o.onSelected = [this](const QVariant& id, const QString& text, const Row&) {
            if (const auto v = idFromText(id))
                chooseAccount(*v, text);
        };
        SearchableListModal::show(this, o);
    });
    connect(m_range, &QPushButton::clicked, this, [this] {
        DateRangePicker::open(this, QStringLiteral("Select Range"), m_start, m_end,
                              [this](const QDate& s, const QDate& e) { setRange(s, e); }, {}, accountingDateField);
    });
    m_frame->setEmptyText(QStringLiteral("Select an account to view its ledger"), QStringLiteral("search"));
    m_frame->setColumns(
        {{.header = QStringLiteral("Date / Details"), .minWidth = 220, .share = 3},
         {.header = QStringLiteral("Debit (Dr)"), .numeric = true, .share = 2},
         {.header = QStringLiteral("Credit (Cr)"), .numeric = true, .share = 2},
         {.header = QStringLiteral("Balance"), .numeric = true, .share = 2}},
        partyLedgerCell);
    m_frame->setRowHeight(64);
    RegisterFrame::mount(this, m_frame, QStringLiteral("Ledger"), QStringLiteral("Account Ledger"), nullptr);
    // Shows the default range straight away; the header is written again when the load ends, by
    // which time the account's name may be known.
    showHeader();
    fetchLedger();
}

// The account picker and the date range tile over the ledger.
QWidget* PartyLedgerScreen::buildHeader()
{
    auto* header = new QWidget;
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    m_account = new PickBox(QStringLiteral("Tap to Select Account..."), QStringLiteral("account_balance_wallet"));
    m_account->setObjectName(QStringLiteral("accountPicker"));
    m_range = new QPushButton;
    m_range->setObjectName(QStringLiteral("dateRange"));
    m_range->setIcon(Icons::icon(QStringLiteral("date_range"), Qt::white, 18));
    {
        // The edit-calendar sign at the tile's far end.
        auto* ends = new QHBoxLayout(m_range);
        ends->setContentsMargins(0, 0, 10, 0);
        ends->addStretch(1);
        auto* edit = new QLabel;
        edit->setObjectName(QStringLiteral("dateRangeEdit"));
        edit->setPixmap(Icons::pixmap(QStringLiteral("edit_calendar"), Qt::white, 18));
        // Lets mouse events through to the button beneath, so the icon is part of the clickable
        // tile.
        edit->setAttribute(Qt::WA_TransparentForMouseEvents);
        edit->setStyleSheet(QStringLiteral("background: transparent;"));
        ends->addWidget(edit);
    }
    hl->addWidget(m_account, 3);
    hl->addWidget(m_range, 2);
    return header;
}

QString PartyLedgerScreen::rangeText() const
{
    return shortDate(m_start) + QStringLiteral("  -  ") + shortDate(m_end);
}

void PartyLedgerScreen::showHeader()
{
    m_account->setValue(m_accountName);
    m_range->setText(rangeText());
}

void PartyLedgerScreen::fetchLedger()
{
    const std::optional<qint64> id = m_accountId;
    const QDate start = m_start;
    const QDate end = m_end;
    // Shared between the loader, which fills them, and the finish handler, which reads them. Both
    // run after this function may have returned, so plain locals would be gone.
    auto accounts = std::make_shared<std::optional<Rows>>();
    auto name = std::make_shared<std::optional<QString>>(m_accountName);
    // Choosing an account or a range reads only the ledger: the picker's list
    // (every account, ten thousand in a large book) is read on the first load.
    const bool withAccounts = !m_accountsLoaded;
    // The loader captures copies and no pointer to the screen, so a later choice cannot alter a
    // load already under way.
    m_frame->setLoader(RegisterFrame::tableLoader([id, start, end, accounts, name, withAccounts](DatabaseHandle& db) {
                           std::optional<Rows> list;
                           if (withAccounts)
                               list = loadAccountsByName(db);
                           RowTable rows;
                           // With no account the table stays empty and the frame's prompt to
                           // select one appears.
                           if (id) {
                               const PartyLedger l = loadPartyLedger(db, *id, start, end);
                               // The ledger's name is used only when none is known, as when the
                               // screen was opened by id; a name taken from the picker stands.
                               if (!*name && l.accountFound)
                                   *name = l.accountName;
                               rows = withMarkers(l);
                           }
                           *accounts = list;
                           return rows;
                       }),
                       QStringLiteral("Error fetching offline ledger: "));
    // Drops the handler of the previous fetch. Otherwise handlers would pile up, and old ones
    // would run again with the results of earlier requests.
    disconnect(m_frame, &RegisterFrame::loadFinished, this, nullptr);
    connect(m_frame, &RegisterFrame::loadFinished, this, [this, name, accounts] {
        // The inner optional is empty when the list was not read or the load stopped early. The
        // flag then keeps its value, so a failed first load leaves the list to be read by the next
        // fetch.
        if (*accounts) {
            *m_accounts = **accounts;
            m_accountsLoaded = true;
        }
        if (!m_accountName)
            m_accountName = *name;
        showHeader();
    });
    // Comes last, so that the new loader and handler are both in place when the load starts.
    m_frame->reload();
}

// Setting the name here shows it before the load ends and keeps fetchLedger() from replacing it
// with the ledger's own.
void PartyLedgerScreen::chooseAccount(qint64 id, const QString& name)
{
    m_accountId = id;
    m_accountName = name;
    showHeader();
    fetchLedger();
}

void PartyLedgerScreen::setRange(const QDate& start, const QDate& end)
{
    m_start = start;
    m_end = end;
    showHeader();
    fetchLedger();
}

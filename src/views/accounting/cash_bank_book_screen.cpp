/*
 * Lists cash and bank accounts in a register, with three totals above it and a way into each
 * account's ledger. One load fills the shared m_book and returns its accounts as the rows; when
 * the frame reports loadFinished, showTotals reads the totals from that same book. The loader and
 * columns are set on the frame before fetchBook starts the first load.
 */
#include "views/accounting/cash_bank_book_screen.h"

#include "services/format.h"
#include "services/local_db_service.h"
#include "ui/theme.h"
#include "views/accounting/party_ledger_screen.h"
#include "views/accounting/summary_box.h"
#include "widgets/form_frame.h"
#include "ui/icons.h"
#include "widgets/register_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace BooksService;

namespace {
// Shared by the wallet icon, the cash rows and the cash total, so that all of them match.
const QColor kCashOrange = BooksService::cashColour();
}

CashBankBookScreen::CashBankBookScreen(QWidget* parent)
    : QWidget(parent), m_book(std::make_shared<CashBankBook>())
{
    setObjectName(QStringLiteral("cashBankBookScreen"));
    m_frame = new RegisterFrame;
    auto* summary = new QWidget;
    auto* sl = new QVBoxLayout(summary);
    sl->setContentsMargins(0, 0, 0, 0);
    auto* boxes = new QHBoxLayout;
    m_cash = new SummaryBox(QStringLiteral("cashTotal"), QStringLiteral("Total Cash In Hand"));
    m_bank = new SummaryBox(QStringLiteral("bankTotal"), QStringLiteral("Total Bank Balances"));
    m_liquidity = new SummaryBox(QStringLiteral("totalLiquidity"), QStringLiteral("Total Liquidity (Funds Available)"));
    auto* wallet = new QLabel;
    wallet->setObjectName(QStringLiteral("cashWallet"));
    wallet->setPixmap(Icons::pixmap(QStringLiteral("account_balance_wallet"), kCashOrange, 22));
    m_cash->header()->addWidget(wallet, 0, Qt::AlignLeft);
    boxes->addWidget(m_cash);
    boxes->addWidget(m_bank);
    boxes->addWidget(m_liquidity);
    sl->addLayout(boxes);
    auto* heading = new QLabel(QStringLiteral("Detailed Account Breakdown"));
    heading->setObjectName(QStringLiteral("sectionHeading"));
    sl->addWidget(heading);
    m_frame->searchField()->parentWidget()->hide(); // a report without search
    m_frame->setSummary(summary);
    m_frame->setEmptyText(QStringLiteral("No Cash or Bank accounts found."));
    // The loader captures this copy of the shared pointer and not the screen, so the book exists
    // for as long as the loader does.
    auto book = m_book;
    m_frame->setLoader(RegisterFrame::databaseLoader([book](DatabaseHandle& db) {
                           *book = loadCashBankBook(db);
                           return book->accounts;
                       }),
                       QStringLiteral("Error fetching Cash/Bank Book locally: "));
    connect(m_frame, &RegisterFrame::loadFinished, this, &CashBankBookScreen::showTotals);
    // Used by both row activation and the "View Ledger" button, so the two open the same ledger.
    // The id is copied into the inner lambda because the row is only a reference here.
    auto open = [this](const Row& r) {
        const auto id = idFromText(r.value(QStringLiteral("id")));
        m_frame->pushForm(this, [id] { return new PartyLedgerScreen(id); });
    };
    m_frame->setRowActivated(open);
    // The order of these headings must match the case numbers below; the last column, 3, falls to
    // the default branch.
    m_frame->setColumns(
        {{QStringLiteral("Account Name")},
         {QStringLiteral("Account Type")},
         {QStringLiteral("Current Balance"), true},
         {QStringLiteral("Actions")}},
        [open](const Row& r, int column) -> RegisterCell {
            // Any type other than exactly "Bank", a missing one included, is drawn as cash.
            const bool isBank = r.value(QStringLiteral("type")).toString() == QLatin1String("Bank");
            const QColor typeColour = isBank ? Brand::green : kCashOrange;
            switch (column) {
            case 0: {
                // Only a null name is replaced by "Unknown Account"; an empty string is shown as
                // it is.
                const QVariant name = r.value(QStringLiteral("name"));
                return RegisterCell::iconText(isBank ? QStringLiteral("account_balance") : QStringLiteral("payments"),
                                              typeColour, name.isNull() ? QStringLiteral("Unknown Account") : name.toString(),
                                              true);
            }
            case 1:
                return RegisterCell::chipOf(r.value(QStringLiteral("type")).toString(), typeColour);
            case 2: {
                const QString side = balanceSide(r);
                const QColor colour = side == QLatin1String("Dr") ? Brand::emerald : Brand::red;
                RegisterCell c = RegisterCell::money(r.value(QStringLiteral("current_balance")));
                // A colour that RegisterCell::money has already chosen is kept, and the side's
                // colour fills in only when there is none. The tag takes the side's colour either
                // way: emerald for "Dr", red for anything else.
                c.color = c.color.value_or(colour);
                c.tag = side;
                c.tagColor = colour;
                return c;
            }
            default:
                // The button's action runs after this function has returned, so it holds its own
                // copies of the row and of open.
                return RegisterCell::buttons(
                    {RegisterAction::worded(QString(), QStringLiteral("View Ledger"), Brand::green, [open, r] { open(r); })});
            }
        });
    RegisterFrame::mount(this, m_frame, QStringLiteral("Cash & Bank Book"), QStringLiteral("Cash & Bank Book"), nullptr);
    // Gives the boxes amounts from the still default-constructed book, so they are not blank
    // before the first load ends.
    showTotals();
    fetchBook();
}

void CashBankBookScreen::fetchBook()
{
    m_frame->reload();
}

void CashBankBookScreen::showTotals()
{
    const CashBankBook& b = *m_book;
    m_cash->setAmount(Format::money(b.cashTotal), kCashOrange);
    m_bank->setAmount(Format::money(b.bankTotal), Brand::green);
    // A liquidity of exactly zero is shown in emerald; only a negative one turns red.
    m_liquidity->setAmount(Format::money(b.liquidity), b.liquidity >= Money() ? Brand::emerald : Brand::red);
}

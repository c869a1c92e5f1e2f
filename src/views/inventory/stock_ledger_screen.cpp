/*
 * Shows the movements of one product as a register that loads a window at a time, under a heading
 * with the product's name and unit. The loader runs its reads as a database task, and the first
 * window also brings the unit, which a small shared holder carries back to the heading. The
 * constructor must build the heading before the loader is set and ask for the first load last,
 * because each step relies on the one before.
 */
#include "views/inventory/stock_ledger_screen.h"

#include "services/format.h"
#include "services/local_db_service.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/register_frame.h"
#include "widgets/responsive_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>
#include <mutex>

// Zero and negative quantities both give the bare dash; a plus sign is put only before a real
// receipt.
QString StockLedgerScreenState::inText(double inQty)
{
    return inQty > 0 ? QStringLiteral("+") + Format::plain(inQty) : QStringLiteral("-");
}

// The minus sign is added here, so the quantity is expected as a positive figure: 3 becomes
// "-3.0", while -3 would give the bare dash.
QString StockLedgerScreenState::outText(double outQty)
{
    return outQty > 0 ? QStringLiteral("-") + Format::plain(outQty) : QStringLiteral("-");
}

StockLedgerScreen::StockLedgerScreen(qint64 productId, const QString& productName, QWidget* parent)
    : QWidget(parent), m_productId(productId), m_productName(productName)
{
    setObjectName(QStringLiteral("stockLedgerScreen"));
    m_frame = new RegisterFrame;

    // buildHeading creates m_unit, which the handler connected in setLedgerLoader writes to, so it
    // has to come first.
    m_frame->setSummary(buildHeading(productName));
    m_frame->setEmptyText(QStringLiteral("No transactions recorded."), QStringLiteral("history"));
    setLedgerColumns();
    setLedgerLoader();

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(CatalogueWidgets::centred(m_frame, 900), QStringLiteral("Inventory"),
                                        new CustomAppBar(QStringLiteral("Item Ledger"), productName, false), nullptr,
                                        this));
    fetchLedger();
}

// The item's name and the unit it is tracked in, over the ledger.
QFrame* StockLedgerScreen::buildHeading(const QString& productName)
{
    QVBoxLayout* col = nullptr;
    QFrame* heading = CatalogueWidgets::formCard(QString(), &col);
    auto* line = new QHBoxLayout;
    line->setSpacing(14);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("analytics"), Brand::green, 36));
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(productName);
    name->setObjectName(QStringLiteral("productName"));
    name->setProperty("role", QStringLiteral("bigFigure"));
    // Starts without a unit; the text is completed once the first window has loaded.
    m_unit = new QLabel(QStringLiteral("Tracking Unit: "));
    m_unit->setObjectName(QStringLiteral("trackingUnit"));
    Theme::setTone(m_unit, QStringLiteral("muted"));
    texts->addWidget(name);
    texts->addWidget(m_unit);
    line->addLayout(texts, 1);
    col->addLayout(line);
    return heading;
}

// The cells depend on the row alone, so the builder captures nothing from the screen.
void StockLedgerScreen::setLedgerColumns()
{
    m_frame->setColumns(
        {{.header = QStringLiteral("Date / Ref"), .share = 3},
         {.header = QStringLiteral("In"), .share = 2, .centred = true},
         {.header = QStringLiteral("Out"), .share = 2, .centred = true},
         {.header = QStringLiteral("Balance"), .numeric = true, .share = 2}},
        [](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0:
                return RegisterCell::twoLines(row.value(QStringLiteral("date")).toString(),
                                              row.value(QStringLiteral("type")).toString() + QStringLiteral(" • ") +
                                                  row.value(QStringLiteral("ref")).toString(),
                                              Theme::mutedText());
            case 1: {
                const double q = row.value(QStringLiteral("in_qty")).toDouble();
                // The test is made here as well as in inText because it also picks the kind of
                // cell: a row with no receipt gets a muted dash and no colour.
                RegisterCell cell = q > 0 ? RegisterCell::plain(StockLedgerScreenState::inText(q))
                                          : RegisterCell::mutedText(QStringLiteral("-"));
                if (q > 0)
                    cell.color = Brand::emerald;
                return cell;
            }
            case 2: {
                const double q = row.value(QStringLiteral("out_qty")).toDouble();
                RegisterCell cell = q > 0 ? RegisterCell::plain(StockLedgerScreenState::outText(q))
                                          : RegisterCell::mutedText(QStringLiteral("-"));
                if (q > 0)
                    cell.color = Brand::red;
                return cell;
            }
            default: {
                // The balance arrives with the row and is not added up here, so a cell can be
                // drawn without knowing its neighbours.
                RegisterCell cell = RegisterCell::strong(Format::plain(row.value(QStringLiteral("running_stock")).toDouble()));
                cell.color = Brand::green;
                return cell;
            }
            }
        });
}

void StockLedgerScreen::setLedgerLoader()
{
    // Carries the unit from the database task to the handler that updates the label. The lock is
    // needed because the two can run on different threads, and shared ownership keeps it alive for
    // both lambdas after this function returns.
    struct Pending {
        std::mutex lock;
        std::optional<QString> unit;
    };
    auto pending = std::make_shared<Pending>();
    // A window at a time; the unit and the balance the first window counts down from come with it.
    m_frame->setLoader(
        [pending, id = m_productId](const QString&, const std::optional<Row>& after, int limit) {
            // The row to continue from is turned into a ledger position before the task starts.
            // Without such a row this is the first window.
            const std::optional<InventoryService::LedgerFrom> next =
                after ? InventoryService::ledgerFromRow(*after) : std::nullopt;
            const bool first = !after;
            return LocalDatabaseService::instance().run([pending, id, next, first, limit](DatabaseHandle& db) {
                // Without this check a row that yields no position would fall into the
                // first-window branch below and start the ledger again from the top.
                if (!first && !next)
                    return RegisterPage::RowsWindow{}; // a row without its place ends the ledger
                InventoryService::LedgerFrom from;
                if (next) {
                    from = *next;
                } else {
                    const InventoryService::LedgerStart start = InventoryService::readLedgerStart(db, id);
                    // The first window has no earlier row to take a balance from, so it starts at
                    // the product's stock.
                    from.stock = start.stock;
                    // The guard ends with this branch, so the lock is not held during the window
                    // read that follows.
                    std::lock_guard guard(pending->lock);
                    pending->unit = start.unit;
                }
                return InventoryService::readItemLedgerWindow(db, id, from, limit);
            });
        },
        QStringLiteral("Error fetching offline ledger: "));
    // Runs after a load and consumes the unit if one was brought. Later windows bring none, so the
    // reset keeps them from writing the label again.
    connect(m_frame, &RegisterFrame::loadFinished, this, [this, pending] {
        std::lock_guard guard(pending->lock);
        if (pending->unit)
            m_unit->setText(QStringLiteral("Tracking Unit: ") + *pending->unit);
        pending->unit.reset();
    });
}

void StockLedgerScreen::fetchLedger()
{
    m_frame->reload();
}

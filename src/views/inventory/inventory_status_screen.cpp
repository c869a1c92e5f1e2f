/*
 * Shows the stock lines with their values in a register, under two cards for the total valuation
 * and the number of low-stock items. One database load supplies both: the lines go to the
 * register, while the two totals wait in a small locked slot until the frame reports the load
 * finished on the screen's side. The cards are hidden when a load starts and shown when it ends.
 * The pure conversions from row to line, search texts and card texts sit in a state struct that
 * needs no widgets.
 */
#include "views/inventory/inventory_status_screen.h"

#include "services/format.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/inventory/stock_ledger_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>
#include <mutex>

using InventoryService::StockLine;

// Absent names stay null strings, and the column builder relies on that: it tests isNull to choose
// "Unknown Item" or "Uncategorized". Replacing null with an empty string here would leave those
// cells blank.
StockLine InventoryStatusScreenState::lineOf(const Row& row)
{
    StockLine l;
    l.productId = row.value(QStringLiteral("product_id")).toLongLong();
    l.quantity = Format::readNumber(row.value(QStringLiteral("quantity")));
    l.avgCost = Format::readNumber(row.value(QStringLiteral("avg_cost")));
    l.productName = row.value(QStringLiteral("product_name")).toString();
    l.unit = row.value(QStringLiteral("unit")).toString();
    l.categoryName = row.value(QStringLiteral("category_name")).toString();
    return l;
}

// Indexed off the GUI thread, as the constructor asks of the frame, so it must read nothing but
// the row it is given.
QStringList InventoryStatusScreenState::searchedTexts(const Row& row)
{
    return {row.value(QStringLiteral("product_name")).toString(), row.value(QStringLiteral("category_name")).toString()};
}

QString InventoryStatusScreenState::totalText(double valuation)
{
    return Format::money(valuation);
}

QString InventoryStatusScreenState::lowStockText(int count)
{
    return QString::number(count) + QStringLiteral(" Items");
}

namespace {

// Hands the figure's label back through value, which must not be null, so the caller can change
// the text later. The card's layouts own the label. The name goes to the figure, and the same name
// with "Tile" added goes to the icon.
QFrame* stockSummaryCard(const QString& name, const QString& title, const QString& icon, const QColor& colour,
                    QLabel** value)
{
    QVBoxLayout* col = nullptr;
    QFrame* card = CatalogueWidgets::formCard(QString(), &col);
    auto* line = new QHBoxLayout;
    line->setSpacing(14);
    auto* tile = new QLabel;
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setObjectName(name + QStringLiteral("Tile"));
    tile->setPixmap(Icons::pixmap(icon, colour, 24));
    // The application's sheet styles every label: the tint goes in the tile's own sheet.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(Theme::rgba(Theme::withAlpha(colour, 0.12))));
    line->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* caption = new QLabel(title);
    caption->setProperty("role", QStringLiteral("caption"));
    *value = new QLabel;
    (*value)->setObjectName(name);
    (*value)->setProperty("role", QStringLiteral("bigFigure"));
    texts->addWidget(caption);
    texts->addWidget(*value);
    line->addLayout(texts, 1);
    col->addLayout(line);
    return card;
}

} // namespace

InventoryStatusScreen::InventoryStatusScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("inventoryStatusScreen"));
    m_frame = new RegisterFrame;

    // Must come before placeSummaryOverSearch, which puts m_summary into a layout, and before the
    // first load, whose end writes to m_total and m_low.
    buildSummary();
    m_frame->setSearch(QStringLiteral("Search inventory by item or category..."));
    m_frame->setSearchedTexts(&InventoryStatusScreenState::searchedTexts, RegisterFrame::IndexOffThread);
    m_frame->setEmptyText(QStringLiteral("No stock found."), QStringLiteral("inventory_2"));
    placeSummaryOverSearch();
    setStockColumns();
    setStockLoader();
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 900), QStringLiteral("Live Stock Status"),
                         QStringLiteral("Live Stock Status"), nullptr);
    fetchInventory();
}

void InventoryStatusScreen::buildSummary()
{
    m_summary = new QWidget;
    auto* cards = new QHBoxLayout(m_summary);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    cards->addWidget(stockSummaryCard(QStringLiteral("totalValuation"), QStringLiteral("Total Valuation"),
                                 QStringLiteral("account_balance_wallet"), Brand::green, &m_total), 1);
    cards->addWidget(stockSummaryCard(QStringLiteral("lowStockCount"), QStringLiteral("Low Stock Alerts"),
                                 QStringLiteral("warning"), Brand::red, &m_low), 1);
    // Zero figures give both labels a text before any load has delivered one.
    m_total->setText(InventoryStatusScreenState::totalText(0));
    m_low->setText(InventoryStatusScreenState::lowStockText(0));
    // An explicit hide holds even when the parent is shown, so the cards stay away until the
    // load-finished handler shows them.
    m_summary->hide();
}

void InventoryStatusScreen::placeSummaryOverSearch()
{
    // The summary cards stand above the search field.
    auto* head = new QWidget;
    auto* headCol = new QVBoxLayout(head);
    headCol->setContentsMargins(0, 0, 0, 0);
    headCol->setSpacing(16);
    headCol->addWidget(m_summary);
    // The frame gives up its own search field, which is then placed in the new head widget. The
    // head goes back to the frame as its summary, so cards and field form one block.
    QLineEdit* search = m_frame->releaseSearchField();
    search->setParent(head);
    headCol->addWidget(search);
    m_frame->setSummary(head);
}

void InventoryStatusScreen::setStockColumns()
{
    m_frame->setColumns(
        {{QStringLiteral("Item Name")},
         {QStringLiteral("Category")},
         {QStringLiteral("Avg Cost (₹)"), true},
         {QStringLiteral("Stock Qty"), true},
         {QStringLiteral("Total Value (₹)"), true},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            // The line is built afresh from the row for each cell, so the columns share one
            // reading of the data and the frame keeps no second copy of it.
            const StockLine line = InventoryStatusScreenState::lineOf(row);
            switch (column) {
            case 0:
                return RegisterCell::iconText(QStringLiteral("inventory_2"), Brand::green,
                                              line.productName.isNull() ? QStringLiteral("Unknown Item")
                                                                        : line.productName,
                                              true);
            case 1:
                return RegisterCell::mutedText(line.categoryName.isNull() ? QStringLiteral("Uncategorized")
                                                                          : line.categoryName);
            case 2:
                return RegisterCell::plain(Format::fixed2(line.avgCost));
            case 3:
                // Quantity and unit share the chip, as in "5 kg", and its colour carries the
                // low-stock warning: amber when low, emerald otherwise.
                return RegisterCell::chipOf(Format::plain(line.quantity) + QLatin1Char(' ') + line.unit,
                                            InventoryService::isLowStock(line) ? Brand::amber : Brand::emerald);
            case 4: {
                RegisterCell cell = RegisterCell::strong(Format::fixed2(InventoryService::lineValue(line)));
                cell.color = Brand::green;
                return cell;
            }
            default: {
                // Copied out because the click comes long after this call, when the local line is
                // gone.
                const qint64 id = line.productId;
                const QString name = line.productName;
                return RegisterCell::buttons({{QStringLiteral("analytics"), QStringLiteral("View Item Ledger"),
                                               RegisterFrame::editColor(), [this, id, name] {
                                                   // Without a navigator above the screen the click
                                                   // does nothing, and no ledger screen is created that
                                                   // nobody would own.
                                                   if (auto* nav = Navigator::of(this))
                                                       nav->push(new StockLedgerScreen(id, name), {});
                                               }}});
            }
            }
        });
}

void InventoryStatusScreen::setStockLoader()
{
    // The summary is worked out on the database thread with the lines, and
    // taken only when a load succeeded: a failed load keeps the old figures.
    struct Pending {
        std::mutex lock;
        std::optional<std::pair<double, int>> figures;
    };
    // Owned by both lambdas, so the slot still exists if a load is running on the database thread
    // while the screen goes away.
    auto pending = std::make_shared<Pending>();
    m_frame->setLoader(RegisterFrame::tableLoader([pending](DatabaseHandle& db) {
                           InventoryService::StockStatus status = InventoryService::loadStockStatus(db);
                           // Taken after the query, so the lock covers just the hand-over and the
                           // GUI thread never waits on it for the length of a load.
                           std::lock_guard guard(pending->lock);
                           pending->figures = std::make_pair(status.totalValuation, status.lowStockCount);
                           // The lines are a member of status, which a plain return would copy;
                           // the move avoids that. The totals have already been read.
                           return std::move(status.lines);
                       }),
                       QStringLiteral("Error fetching offline inventory: "));
    connect(m_frame, &RegisterFrame::loadFinished, this, [this, pending] {
        std::optional<std::pair<double, int>> figures;
        {
            std::lock_guard guard(pending->lock);
            // Swapping with an empty optional takes the figures and clears the slot, so one load's
            // totals are used once. The labels are then set without the lock.
            figures.swap(pending->figures);
        }
        if (figures) {
            m_total->setText(InventoryStatusScreenState::totalText(figures->first));
            m_low->setText(InventoryStatusScreenState::lowStockText(figures->second));
        }
        // Shown whether or not new figures came, since fetchInventory hid the cards before the
        // load.
        m_summary->show();
    });
}

// Hides the cards so that old totals don't stand over lines being reloaded. The loader and its
// finished handler must be set first, as that handler is what brings the cards back.
void InventoryStatusScreen::fetchInventory()
{
    m_summary->hide();
    m_frame->reload();
}

/*
 * Sells products at the counter: a searchable tile grid fills a cart, and a cart pane prices it
 * and checks it out. PosTerminalScreen owns one state object, which the model, the tile painter
 * and the cart panes all read directly. User actions go to a screen method that alters the state
 * and emits cartChanged, upon which the panes and the narrow bar redraw themselves. The catalogue
 * is loaded once at the start, and search, category and barcode lookups then work on that copy.
 * Checkout sends a snapshot of the state to the database and, when it succeeds, opens a dialog
 * whose buttons clear the till for the next sale.
 */
#include "views/pos/pos_terminal_screen.h"

#include "platform/barcode_scanner.h"
#include "platform/network_image.h"
#include "services/async.h"
#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "ui/held_keys.h"
#include "ui/theme.h"
#include "views/hr/hr_widgets.h"
#include "views/sales/print_document_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/save_ending.h"
#include "widgets/spinner.h"

#include <QApplication>
#include <QFocusEvent>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDebug>
#include <QDoubleValidator>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using Documents::DiscountType;

namespace {

// Widths in pixels. At exactly 800 the side pane is already shown, and its 420 leave 380 for the
// catalogue.
constexpr int kWideBreakpoint = 800;
constexpr int kCartWidth = 420;

QLabel* textLabel(const QString& text, const QString& name, int px, int weight = QFont::Normal,
                  const QString& role = {})
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    // The property is left unset when no role is given, so style rules that select on a role do
    // not match the label.
    if (!role.isEmpty())
        l->setProperty("role", role);
    return l;
}

QFrame* hairline()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

// ---- state

void PosTerminalScreenState::loaded(PosService::Catalogue loadedCatalogue)
{
    // The catalogue must be in place first, since the default customer, the filter and the product
    // indexes are all taken from it.
    catalogue = std::move(loadedCatalogue);
    billNo = Documents::documentNumber(QStringLiteral("POS-"));
    // When there is no default customer, customerId keeps what it had, and processCheckout() asks
    // for a customer if that holds no usable id.
    if (const auto i = PosService::defaultCustomerIndex(catalogue.accounts)) {
        customerId = catalogue.accounts.value(*i, QStringLiteral("id"));
        customerName = catalogue.accounts.value(*i, QStringLiteral("name")).toString();
    }
    filterProducts();
    // Works out the totals for the starting cart, so the first redraw has figures to show.
    cart.calculate();
}

void PosTerminalScreenState::filterProducts()
{
    // The result is a list of indexes into catalogue.products, not of rows. It has to be made
    // again whenever the catalogue, the category or the search text changes.
    visibleProducts = PosService::filterProducts(catalogue, selectedCategoryId, searchText);
}

void PosTerminalScreenState::setSearchText(const QString& fieldText)
{
    // The search text is kept trimmed and in lower case for the filter only. The field still holds
    // what was typed, and submitSearch() looks up a barcode from that.
    searchText = fieldText.trimmed().toLower();
    filterProducts();
}

void PosTerminalScreenState::selectCategory(qint64 id)
{
    selectedCategoryId = id;
    filterProducts();
}

Row PosTerminalScreenState::visibleProduct(int row) const
{
    // Goes through two lists: with visibleProducts holding {4, 9}, row 1 of the grid is product 9.
    // The row must be in range, which callers check first.
    return catalogue.products.row(visibleProducts.at(row));
}

void PosTerminalScreenState::clearCart()
{
    // Makes the till ready for the next bill. The customer, the chosen category and the search are
    // not touched here, so the next sale starts with the same customer.
    cart.clear();
    sold = false;
    payMode = QStringLiteral("Cash");
    // Each bill takes a number of its own, so a new one is drawn as soon as the old cart is gone.
    billNo = Documents::documentNumber(QStringLiteral("POS-"));
}

PosService::CheckoutEntry PosTerminalScreenState::checkoutEntry(const QDateTime& now) const
{
    // The entry is a copy. What the clerk changes on screen after this point does not reach the
    // sale being written.
    PosService::CheckoutEntry e;
    e.cart = cart;
    e.customerId = customerId;
    e.billNo = billNo;
    e.payMode = payMode;
    e.brokerAccountId = brokerAccountId;
    e.now = now;
    return e;
}

// ---- tile pictures

PosTileImages::PosTileImages(QObject* parent) : QObject(parent)
{
    // The cost of a picture is its size in kilobytes, so the limit is 48 MB. A full 360 by 360
    // tile at 4 bytes a pixel counts 518400 / 1024 = 506, which leaves room for about 97 of them.
    m_cache.setMaxCost(48 * 1024); // kilobytes
}

QImage PosTileImages::image(const QString& url)
{
    // Called while painting, so it never waits: it answers with the cached picture or an empty one
    // and, where needed, starts a fetch. An address that failed once is not tried again by this
    // object, while one dropped from the cache is fetched anew.
    if (url.isEmpty() || m_failed.contains(url))
        return {};
    if (const QImage* cached = m_cache.object(url))
        return *cached;
    // A tile may be painted many times before its picture arrives; this keeps each address to one
    // fetch at a time.
    if (m_pending.contains(url))
        return {};
    const QUrl address(url);
    if (!NetworkImage::isAllowedUrl(address)) {
        // A refused address is filed with the failures, so later paints stop at the first check
        // above.
        m_failed.insert(url);
        return {};
    }
    m_pending.insert(url);
    NetworkImage::fetch(this, address, [this, url](const QImage& image) {
        // Taken off the pending list on failure as well as success, or the address would count as
        // under way for good.
        m_pending.remove(url);
        if (image.isNull()) {
            m_failed.insert(url);
            return;
        }
        // Tiles are small: keep a tile-sized copy, not the original.
        auto* kept = new QImage(image.width() > 360 || image.height() > 360
                                    ? image.scaled(360, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                    : image);
        // The cache takes ownership of the copy. A picture under 1024 bytes divides down to 0, so
        // the cost is raised to 1 and even the smallest ones count towards the limit.
        m_cache.insert(url, kept, qMax<qsizetype>(1, kept->sizeInBytes() / 1024));
        // Nothing is handed over with the signal: it causes a repaint, and that paint finds the
        // picture in the cache.
        emit arrived();
    });
    return {};
}

// ---- grid model and tiles

void PosProductModel::reset()
{
    // The model stores no rows of its own. By the time this is called the state has already
    // changed, and the empty reset only tells the view to forget its old indexes and ask again.
    beginResetModel();
    endResetModel();
}

int PosProductModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, and a product has no children.
    return parent.isValid() ? 0 : int(m_state->visibleProducts.size());
}

QVariant PosProductModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_state->visibleProducts.size())
        return {};
    // Names are read straight from the one column, without building the whole product row for it.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_state->catalogue.products.value(m_state->visibleProducts.at(index.row()), QStringLiteral("name")).toString();
    if (role == ProductRole)
        return m_state->visibleProduct(index.row());
    return {};
}

QSize PosTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const auto* grid = qobject_cast<const QListView*>(option.widget);
    // Follows the cell size that layoutTiles() has set, and falls back to a single cell of the
    // widest tile until there is one.
    return grid && grid->gridSize().isValid() ? grid->gridSize() : PosProductGrid::cellSize(PosProductGrid::kTileMaxWidth);
}

void PosTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // An index past the end of the filtered list has no product behind it, so nothing is drawn for
    // it.
    if (index.row() >= m_state->visibleProducts.size())
        return;
    const Row product = m_state->visibleProduct(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Everything below is placed relative to this box, which is the cell without its gap; the gap
    // stays unpainted.
    const QRectF box = PosProductGrid::tileRect(option.rect);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    p->fillPath(shape, Theme::surface());
    const bool hover = option.state & QStyle::State_MouseOver;
    p->setPen(QPen(hover ? Brand::green : Theme::border(), hover ? 1.5 : 1));
    p->drawPath(shape);

    // The picture is inset by 8 pixels and takes 52 percent of the tile's height, leaving the rest
    // for the name, the price and the stock badge.
    const QRectF picture(box.left() + 8, box.top() + 8, box.width() - 16, box.height() * 0.52);
    QPainterPath pictureShape;
    pictureShape.addRoundedRect(picture, 8, 8);
    p->fillPath(pictureShape, Theme::withAlpha(Theme::mutedText(), 0.10));
    // This may start a download and return an empty image; the tile then shows the placeholder
    // until the picture arrives.
    const QImage image = m_images->image(product.value(QStringLiteral("image_url")).toString());
    if (!image.isNull()) {
        p->save();
        p->setClipPath(pictureShape);
        // Scaled to cover the frame, not to fit in it, with the overflow cut by the clip. A 200 by
        // 200 image in a 160 by 100 frame becomes 160 by 160 and loses 30 pixels at the top and at
        // the bottom.
        const QSize fitted = image.size().scaled(picture.size().toSize(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(picture.center().x() - fitted.width() / 2.0, picture.center().y() - fitted.height() / 2.0,
                            fitted.width(), fitted.height());
        p->drawImage(target, image);
        // Ends the clip set for the picture; without this the text below it would be cut away.
        p->restore();
    } else {
        const int s = int(qMin(picture.width(), picture.height()) * 0.45);
        p->drawPixmap(QRectF(picture.center().x() - s / 2.0, picture.center().y() - s / 2.0, s, s).toRect(),
                      Icons::pixmap(QStringLiteral("inventory_2"), Theme::withAlpha(Theme::mutedText(), 0.6), s));
    }

    const double left = box.left() + 10;
    const double width = box.width() - 20;
    double y = picture.bottom() + 8;
    QFont name = option.font;
    name.setPixelSize(13);
    name.setWeight(QFont::DemiBold);
    p->setFont(name);
    p->setPen(Theme::textColor());
    const QString title = product.value(QStringLiteral("name")).toString();
    const QFontMetrics nameMetrics(name);
    // The name gets one line and is shortened with an ellipsis, so the price always starts at the
    // same height in every tile.
    p->drawText(QRectF(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                nameMetrics.elidedText(title.isEmpty() ? QStringLiteral("Product") : title, Qt::ElideRight, int(width)));
    y += nameMetrics.height() + 6;

    QFont price = option.font;
    price.setPixelSize(14);
    price.setWeight(QFont::ExtraBold);
    p->setFont(price);
    p->setPen(Brand::green);
    const QFontMetrics priceMetrics(price);
    p->drawText(QRectF(left, y, width, priceMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                Format::money(PosService::rateForTier(product, m_state->cart.priceTier)));

    // The badge shares the price's line. Its colour depends only on whether there is any stock
    // above zero; its wording comes from stockBadge().
    const double stock = Format::readNumber(product.value(QStringLiteral("stock")));
    const QString badge = PosService::stockBadge(stock);
    const QColor badgeColor = stock > 0 ? Brand::emerald : Brand::red;
    QFont small = option.font;
    small.setPixelSize(11);
    small.setWeight(QFont::Bold);
    p->setFont(small);
    const QFontMetrics smallMetrics(small);
    // The pill is as wide as its text plus 7 pixels on each side, and it grows to the left from
    // the tile's right edge: a text of 30 pixels gives a pill of 44.
    const double bw = smallMetrics.horizontalAdvance(badge) + 14;
    const QRectF badgeRect(box.right() - 10 - bw, y + (priceMetrics.height() - 20) / 2.0, bw, 20);
    QPainterPath badgeShape;
    badgeShape.addRoundedRect(badgeRect, 10, 10);
    p->fillPath(badgeShape, Theme::withAlpha(badgeColor, 0.12));
    p->setPen(badgeColor);
    p->drawText(badgeRect, Qt::AlignCenter, badge);
    p->restore();
}

// ---- the grid

PosProductGrid::PosProductGrid(QWidget* parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    // The grid lays its tiles out itself, as its viewport changes (resizeEvent).
    setResizeMode(QListView::Fixed);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both bars start switched off; layoutTiles() turns the vertical one on when the rows do not
    // fit.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize PosProductGrid::cellSize(int width)
{
    // The list wraps a row whose cells reach its last pixel, so the cells
    // share one pixel less than the row.
    const int room = qMax(1, width - 1);
    // The fewest columns whose cells keep to the widest: room / n <= that.
    const int columns = room / (kTileMaxWidth + kTileGap + 1) + 1;
    // The cell is kept at least one pixel wider than the gap, so that even a tiny viewport gives a
    // tile of positive width. Were the widest tile 200 and the gap 12, a width of 1000 would give
    // room 999, columns 999 / 213 + 1 = 5 and cells of 199, where four columns would have needed
    // 249.
    const int cell = qMax(kTileGap + 1, room / columns);
    const int tile = cell - kTileGap;
    // The height follows from the tile's width without the gap, and the gap is then added back for
    // the space between rows.
    return {cell, int(std::lround(tile / kTileAspect)) + kTileGap};
}

QRectF PosProductGrid::tileRect(const QRect& cell)
{
    // Half a pixel in: the 1 px border is drawn on the tile's edge.
    return QRectF(cell).adjusted(0.5, 0.5, -kTileGap - 0.5, -kTileGap - 0.5);
}

void PosProductGrid::layoutTiles()
{
    // The steps below change the bar, the margins and the cell size, and each of these can call
    // back through resizeEvent() or updateGeometries(). The flag stops such a call from starting a
    // second layout inside the first.
    if (m_laying || !model())
        return;
    m_laying = true;
    // Whether the tiles fit the height without a scroll bar is decided on the
    // whole width; a grid that scrolls keeps its bar, so the width the tiles
    // share is the viewport's own either way (an "as needed" bar would have
    // the list keep room for it even when hidden).
    const QRect area = contentsRect();
    const QSize whole = cellSize(area.width());
    const int columns = qMax(1, (area.width() - 1) / whole.width());
    // Division rounded up: 13 products in 5 columns make (13 + 4) / 5 = 3 rows, the last one
    // partly filled.
    const int rows = (model()->rowCount() + columns - 1) / columns;
    const bool scrolls = rows * whole.height() > area.height();
    setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The bar stands in the gap after each row's last tile (as much of it as
    // the bar needs): the viewport runs on under it, and the tiles fill the
    // row as they do when nothing scrolls.
    const int under = scrolls ? qMin(verticalScrollBar()->sizeHint().width(), kTileGap) : 0;
    // The negative margin is what makes the viewport run on under the bar. It is set only when it
    // differs, since setting it would trigger another round of geometry updates.
    if (viewportMargins().right() != -under)
        setViewportMargins(0, 0, -under, 0);
    // The viewport now overlaps the bar's container, which therefore has to be raised above it to
    // be seen and clicked.
    if (scrolls)
        verticalScrollBar()->parentWidget()->raise();
    // Measured again after the bar and the margins are settled, because the width the tiles share
    // may no longer be the one used for counting rows.
    const QSize cell = cellSize(maximumViewportSize().width());
    if (gridSize() != cell)
        setGridSize(cell);
    // Lays the items out at once while m_laying is still set, so the updateGeometries() call that
    // comes with it does not return here.
    doItemsLayout();
    m_laying = false;
}

void PosProductGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    layoutTiles();
}

void PosProductGrid::updateGeometries()
{
    QListView::updateGeometries();
    // Whatever changed the room (a size set while hidden, a scroll bar), the
    // cells follow it before the next paint.
    if (!m_laying && gridSize() != cellSize(maximumViewportSize().width()))
        layoutTiles();
}

// ---- cart pane

PosCartPane::PosCartPane(PosTerminalScreen* terminal, QWidget* parent) : QWidget(parent), m_terminal(terminal)
{
    setObjectName(QStringLiteral("cartPane"));
    // Widgets are made inside their final parent, so none is styled twice.
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);

    addCustomerRows(col);
    col->addWidget(hairline());
    addMiddle(col);
    col->addWidget(hairline());
    addTotalRows(col);
    addCheckoutFoot(col);

    // A pane keeps no cart of its own. It redraws on the signal, and the connection ends with the
    // pane, so a sheet's pane can come and go while the side pane stays.
    connect(terminal, &PosTerminalScreen::cartChanged, this, &PosCartPane::render);
    // Draws the current state at once; a pane made for the cart sheet opens on a cart that is
    // already filled and gets no signal for it.
    render();
}

// The customer, the price tier and the GST toggle.
void PosCartPane::addCustomerRows(QVBoxLayout* col)
{
    m_customer = new QPushButton(this);
    m_customer->setObjectName(QStringLiteral("customerBox"));
    m_customer->setProperty("role", QStringLiteral("fieldBox"));
    m_customer->setMinimumHeight(44);
    m_customer->setCursor(Qt::PointingHandCursor);
    connect(m_customer, &QPushButton::clicked, m_terminal, &PosTerminalScreen::openCustomerPicker);
    col->addWidget(m_customer);

    auto* tierRow = new QHBoxLayout;
    m_tier = new QComboBox(this);
    m_tier->setObjectName(QStringLiteral("priceTier"));
    // The second argument is the value handed to the cart and looked up again in render(); the
    // first is only the caption.
    m_tier->addItem(QStringLiteral("Retail Rate"), QStringLiteral("sale_price"));
    m_tier->addItem(QStringLiteral("Wholesale"), QStringLiteral("wholesale_price"));
    m_tier->addItem(QStringLiteral("MRP"), QStringLiteral("mrp"));
    m_tier->setMinimumHeight(40);
    // This signal comes from a choice by the user and not from setCurrentIndex(), so render() can
    // set the box without calling back into the terminal.
    connect(m_tier, &QComboBox::activated, this,
            [this](int i) { m_terminal->setPriceTier(m_tier->itemData(i).toString()); });
    m_gst = new QPushButton(QStringLiteral("GST"), this);
    m_gst->setObjectName(QStringLiteral("gstToggle"));
    m_gst->setProperty("role", QStringLiteral("toggle"));
    m_gst->setCheckable(true);
    m_gst->setMinimumSize(80, 40);
    // The click flips the GST setting in the state, and render() then sets the button's checked
    // look from there.
    connect(m_gst, &QPushButton::clicked, m_terminal, &PosTerminalScreen::toggleGst);
    tierRow->addWidget(m_tier, 1);
    tierRow->addWidget(m_gst);
    col->addLayout(tierRow);
}

// The cart's lines, or a note that it is empty.
void PosCartPane::addMiddle(QVBoxLayout* col)
{
    // Page 0 is the empty note and page 1 the list of lines; render() selects them by number.
    m_middle = new QStackedWidget(this);
    auto* empty = new QWidget(m_middle);
    auto* emptyCol = new QVBoxLayout(empty);
    emptyCol->addStretch();
    auto* cartIcon = new QLabel(empty);
    cartIcon->setPixmap(Icons::pixmap(QStringLiteral("shopping_cart"), Theme::withAlpha(Theme::mutedText(), 0.5), 56));
    cartIcon->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(cartIcon);
    auto* emptyText = textLabel(QStringLiteral("Cart is empty"), QStringLiteral("cartEmpty"), 14, QFont::Normal,
                                QStringLiteral("muted"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(emptyText);
    emptyCol->addStretch();
    m_middle->addWidget(empty);
    auto* scroll = new QScrollArea(m_middle);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* linesBox = new QWidget;
    m_lines = new QVBoxLayout(linesBox);
    m_lines->setContentsMargins(0, 0, 4, 0);
    m_lines->setSpacing(0);
    scroll->setWidget(linesBox);
    m_middle->addWidget(scroll);
    col->addWidget(m_middle, 1);
}

// The bill's discount and the total payable.
void PosCartPane::addTotalRows(QVBoxLayout* col)
{
    auto* discountRow = new QHBoxLayout;
    m_discountType = new QComboBox(this);
    m_discountType->setObjectName(QStringLiteral("billDiscountType"));
    // Each entry carries its enum value as an int, which the handler turns back into a
    // DiscountType and render() searches for.
    m_discountType->addItem(QStringLiteral("No Disc"), int(DiscountType::None));
    m_discountType->addItem(QStringLiteral("₹"), int(DiscountType::Fixed));
    m_discountType->addItem(QStringLiteral("%"), int(DiscountType::Percentage));
    m_discountType->setMinimumHeight(40);
    connect(m_discountType, &QComboBox::activated, this,
            [this](int i) { m_terminal->setDiscountType(DiscountType(m_discountType->itemData(i).toInt())); });
    m_discount = new QLineEdit(QStringLiteral("0"), this);
    m_discount->setObjectName(QStringLiteral("billDiscountController"));
    m_discount->setAlignment(Qt::AlignRight);
    m_discount->setMinimumHeight(40);
    // A decimal number without sign: a negative discount would raise the bill.
    auto* validator = new QDoubleValidator(0, 1e12, 6, m_discount);
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_discount->setValidator(validator);
    // Only typing raises this signal. When render() writes the text from the state, the handler is
    // not called again.
    connect(m_discount, &QLineEdit::textEdited, m_terminal, &PosTerminalScreen::setDiscountText);
    discountRow->addWidget(m_discountType, 2);
    discountRow->addWidget(m_discount, 3);
    col->addLayout(discountRow);

    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(textLabel(QStringLiteral("Total Payable"), QStringLiteral("totalPayableLabel"), 15, QFont::DemiBold));
    totalRow->addStretch();
    m_total = textLabel(QString(), QStringLiteral("grandTotal"), 26, QFont::ExtraBold, QStringLiteral("amount"));
    totalRow->addWidget(m_total);
    col->addLayout(totalRow);
}

void PosCartPane::addCheckoutFoot(QVBoxLayout* col)
{
    auto* payRow = new QHBoxLayout;
    payRow->setSpacing(6);
    m_pay = new QButtonGroup(this);
    m_pay->setExclusive(true);
    // Each pair is the caption and the mode kept in the state. They differ for two of them: Card
    // is stored as "Bank" and Udhaar as "Credit", and render() compares with the stored word.
    const QList<QPair<QString, QString>> modes{{QStringLiteral("Cash"), QStringLiteral("Cash")},
                                               {QStringLiteral("UPI"), QStringLiteral("UPI")},
                                               {QStringLiteral("Card"), QStringLiteral("Bank")},
                                               {QStringLiteral("Udhaar"), QStringLiteral("Credit")}};
    for (const auto& [label, stored] : modes) {
        auto* b = new QPushButton(label, this);
        b->setObjectName(QStringLiteral("pay") + label);
        b->setProperty("role", QStringLiteral("toggle"));
        b->setProperty("payMode", stored);
        b->setCheckable(true);
        b->setMinimumHeight(38);
        m_pay->addButton(b);
        payRow->addWidget(b, 1);
        // The mode is copied into the handler, since the list it comes from is gone when this
        // method returns.
        connect(b, &QPushButton::clicked, this, [this, stored] { m_terminal->setPayMode(stored); });
    }
    // busyButton() also hands back the spinner, which render() needs to switch the button between
    // its two looks.
    m_confirm = HrWidgets::busyButton(QStringLiteral("CONFIRM & PRINT"), 54, &m_confirmSpinner);
    m_confirm->setObjectName(QStringLiteral("confirmPrint"));
    m_confirm->setIcon(Icons::icon(QStringLiteral("check_circle"), Qt::white, 22));
    connect(m_confirm, &QPushButton::clicked, m_terminal, &PosTerminalScreen::processCheckout);
    // The payment modes and the confirm button are one foot a notice never covers.
    auto* foot = new QWidget(this);
    foot->setObjectName(QStringLiteral("checkoutFoot"));
    auto* footCol = new QVBoxLayout(foot);
    footCol->setContentsMargins(0, 0, 0, 0);
    // The foot is a widget with a layout of its own, so it repeats the pane's spacing to keep the
    // same distance between its rows.
    footCol->setSpacing(col->spacing());
    footCol->addLayout(payRow);
    footCol->addWidget(m_confirm);
    col->addWidget(foot);
    Notice::keepClear(foot);
}

void PosCartPane::render()
{
    // Redraws the whole pane from the state on every change, without working out what changed.
    // Handlers therefore only alter the state and leave the widgets to this method.
    const PosTerminalScreenState& s = m_terminal->state();
    const bool hasCustomer = !s.customerName.isEmpty() || s.customerId.isValid();
    m_customer->setText(hasCustomer ? s.customerName : QStringLiteral("Select Customer"));
    m_customer->setIcon(Icons::icon(QStringLiteral("person"), hasCustomer ? Brand::green : Theme::mutedText(), 20));
    // A style rule that depends on a property is not applied again when the property changes, so
    // the style is taken off and put back. This happens only when the customer appears or
    // disappears.
    if (m_customer->property("empty").toBool() == hasCustomer) {
        m_customer->setProperty("empty", !hasCustomer);
        m_customer->style()->unpolish(m_customer);
        m_customer->style()->polish(m_customer);
    }
    // findData() gives -1 for a tier that is not in the list; the box then shows its first entry.
    m_tier->setCurrentIndex(qMax(0, m_tier->findData(s.cart.priceTier)));
    m_gst->setChecked(s.cart.gstOn);

    // Taking an item out of the layout leaves its widget alive, so both are deleted. For the
    // stretch at the end widget() is null, and deleting null does nothing. Every row goes,
    // including one whose button was just clicked, which is why updateCartQty() waits a turn.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < s.cart.lines.size(); ++i) {
        // The buttons of a row remember its index i. Because all rows are made anew on each
        // change, the indexes match the cart again after a line is removed.
        m_lines->addWidget(lineRow(i, s.cart.lines.at(i)));
        // A rule goes between lines only: three lines get two rules.
        if (i + 1 < s.cart.lines.size())
            m_lines->addWidget(hairline());
    }
    m_lines->addStretch();
    m_middle->setCurrentIndex(s.cart.lines.isEmpty() ? 0 : 1);

    m_discountType->setCurrentIndex(qMax(0, m_discountType->findData(int(s.cart.billDiscountType))));
    // Writing the same text again would throw the cursor to the end, so a clerk correcting a digit
    // in the middle would lose the place after every key.
    if (m_discount->text() != s.cart.discountText)
        m_discount->setText(s.cart.discountText);
    // With no discount type chosen the amount would have no meaning, so it can be read but not
    // typed.
    m_discount->setReadOnly(s.cart.billDiscountType == DiscountType::None);
    m_total->setText(Format::money(s.cart.grandTotal));
    for (QAbstractButton* b : m_pay->buttons())
        b->setChecked(b->property("payMode").toString() == s.payMode);
    HrWidgets::setBusy(m_confirm, m_confirmSpinner, QStringLiteral("CONFIRM & PRINT"), s.isProcessing);
    m_confirm->setIcon(s.isProcessing ? QIcon() : Icons::icon(QStringLiteral("check_circle"), Qt::white, 22));
    // Set after setBusy() so that this has the last word: an empty cart keeps the button off even
    // when nothing is being written.
    m_confirm->setEnabled(!s.cart.lines.isEmpty() && !s.isProcessing);
}

namespace {
// A small icon button of a cart line's quantity stepper.
QToolButton* cartStepButton(const QString& icon, const QString& name, const QColor& colour, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, colour, 18));
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

// One line of the cart: its name and rate, its total and its quantity stepper.
QWidget* PosCartPane::lineRow(int i, const PosService::CartLine& line)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("cartLine"));
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 10, 0, 10);
    auto* left = new QVBoxLayout;
    auto* name = textLabel(line.product.value(QStringLiteral("name")).toString(), QStringLiteral("lineName"), 14,
                           QFont::DemiBold);
    name->setMinimumWidth(60);
    // The name's own width is ignored by the layout, so a long product name is cut at the space
    // left over and does not push the total and the buttons out of the pane.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    left->addWidget(name);
    left->addWidget(textLabel(QStringLiteral("₹") + Format::fixed2(line.rate) + QStringLiteral(" / unit"),
                              QStringLiteral("lineRate"), 12, QFont::Normal, QStringLiteral("muted")));
    lay->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* total = textLabel(QStringLiteral("₹") + Format::fixed2(line.lineTotal), QStringLiteral("lineTotal"), 14,
                            QFont::Bold);
    total->setAlignment(Qt::AlignRight);
    right->addWidget(total);
    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(2);
    auto* minus =
        cartStepButton(QStringLiteral("remove"), QStringLiteral("decreaseQty"), Theme::textColor(), QStringLiteral("−"));
    auto* qty = textLabel(Format::fixed(line.qty, 0), QStringLiteral("lineQty"), 14, QFont::Bold);
    qty->setMinimumWidth(24);
    qty->setAlignment(Qt::AlignCenter);
    auto* plus = cartStepButton(QStringLiteral("add"), QStringLiteral("increaseQty"), Theme::textColor(), QStringLiteral("+"));
    auto* remove = cartStepButton(QStringLiteral("delete"), QStringLiteral("removeLine"), Brand::red, QStringLiteral("Remove"));
    stepper->addStretch();
    stepper->addWidget(minus);
    stepper->addWidget(qty);
    stepper->addWidget(plus);
    stepper->addWidget(remove);
    right->addLayout(stepper);
    lay->addLayout(right);
    // The handlers take copies of the pointer, the index and the quantity. They hold no reference
    // to the line, which may have moved or gone by the time a button is clicked.
    PosTerminalScreen* terminal = m_terminal;
    const double lineQty = line.qty;
    connect(minus, &QToolButton::clicked, terminal, [terminal, i] { terminal->updateCartQty(i, -1); });
    connect(plus, &QToolButton::clicked, terminal, [terminal, i] { terminal->updateCartQty(i, 1); });
    // Removal goes the same way as the stepper, as a change by the whole quantity: a line of 3 is
    // asked to change by -3.
    connect(remove, &QToolButton::clicked, terminal, [terminal, i, lineQty] { terminal->updateCartQty(i, -lineQty); });
    return row;
}

// ---- the screen

PosTerminalScreen::PosTerminalScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("posTerminalScreen"));
    m_images = new PosTileImages(this);
    // The model and the delegate get a pointer to the state, so they see each change at once; the
    // view still has to be told to repaint or reset.
    m_model = new PosProductModel(&m_state, this);
    m_delegate = new PosTileDelegate(&m_state, m_images, this);

    m_stack = new QStackedWidget;
    // Page 0 is the spinner and buildBody() adds the till as page 1, which initTerminal() switches
    // to when the load ends.
    m_stack->addWidget(centredSpinner());

    auto* clear = new QToolButton;
    clear->setObjectName(QStringLiteral("clearTerminal"));
    clear->setToolTip(QStringLiteral("Clear Terminal"));
    clear->setIcon(Icons::icon(QStringLiteral("delete_sweep"), Qt::white, 22));
    clear->setIconSize(QSize(22, 22));
    connect(clear, &QToolButton::clicked, this, &PosTerminalScreen::clearCartAsking);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(m_stack, QStringLiteral("POS Terminal"),
                                        new CustomAppBar(QStringLiteral("POS Terminal"), {}, false, clear)));
    // Built into the frame already in place: each new widget takes its style
    // once, where a body built first would be styled again by every parent.
    buildBody();
    // A finished download repaints the visible tiles. The overload without arguments is named
    // because update() has several.
    connect(m_images, &PosTileImages::arrived, m_grid->viewport(), qOverload<>(&QWidget::update));
    // The terminal opens with an empty cart: one holding lines is a sale not yet made, asked about on leaving.
    Navigator::setEntriesCheck(this, [this] { return !m_state.cart.lines.isEmpty() && !m_state.sold; });
    // Runs after everything is built, since the end of the load touches the chips, the grid, the
    // narrow bar and the side pane.
    initTerminal();
}

void PosTerminalScreen::buildBody()
{
    // Each widget is made inside its final parent: one added later would be
    // styled again, with all it holds, when it moved there.
    auto* body = new QWidget(m_stack);
    body->setObjectName(QStringLiteral("terminalBody"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* catalogue = new QWidget(body);
    auto* col = new QVBoxLayout(catalogue);
    // The grid reaches a gap further right than the rest: its last tile's
    // gap stands there, so the tiles end in line with the search field.
    col->setContentsMargins(16, 16, 16 - PosProductGrid::kTileGap, 0);
    col->setSpacing(10);
    auto* head = new QVBoxLayout;
    head->setContentsMargins(0, 0, PosProductGrid::kTileGap, 0);
    head->setSpacing(10);
    col->addLayout(head);
    addSearchField(catalogue, head);
    addChipRow(catalogue, head);
    addGrid(catalogue, col);
    auto* foot = new QVBoxLayout;
    foot->setContentsMargins(0, 0, PosProductGrid::kTileGap, 0);
    col->addLayout(foot);
    addNarrowBar(catalogue, foot);
    row->addWidget(catalogue, 1);
    addSidePane(body, row);
    m_stack->addWidget(body);
    // The narrow bar belongs to the screen and not to a cart pane, so it follows the same signal
    // here.
    connect(this, &PosTerminalScreen::cartChanged, this, [this] {
        m_narrowCount->setText(Format::fixed(m_state.cart.itemCount(), 0) + QStringLiteral(" Items in Cart"));
        m_narrowTotal->setText(Format::money(m_state.cart.grandTotal));
        m_processOrder->setEnabled(!m_state.cart.lines.isEmpty());
    });
}

void PosTerminalScreen::addSearchField(QWidget* catalogue, QVBoxLayout* col)
{
    m_search = new QLineEdit(catalogue);
    m_search->setObjectName(QStringLiteral("searchController"));
    m_search->setPlaceholderText(QStringLiteral("Search items or scan barcode..."));
    m_search->setMinimumHeight(46);
    // A scanner's keys typed while the till loads land here.
    KeyboardNav::setStartStop(m_search);
    m_search->addAction(Icons::icon(QStringLiteral("search"), Theme::mutedText(), 20), QLineEdit::LeadingPosition);
    QAction* camera = m_search->addAction(Icons::icon(QStringLiteral("qr_code_scanner"), Brand::green, 22),
                                          QLineEdit::TrailingPosition);
    camera->setObjectName(QStringLiteral("scanBarcodeCamera"));
    camera->setToolTip(QStringLiteral("Scan with camera"));
    connect(camera, &QAction::triggered, this, &PosTerminalScreen::scanBarcodeCamera);
    // Listens to every change of the text and not just to typing, so that a clear() from code also
    // brings the filtered products back.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.setSearchText(text);
        refreshGrid();
    });
    // A scanner that types a code and ends with Enter comes in here, just like a clerk doing the
    // same by hand.
    connect(m_search, &QLineEdit::returnPressed, this, &PosTerminalScreen::submitSearch);
    col->addWidget(m_search);
}

void PosTerminalScreen::addChipRow(QWidget* catalogue, QVBoxLayout* col)
{
    auto* chipScroll = new QScrollArea(catalogue);
    chipScroll->setObjectName(QStringLiteral("categoryChips"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height holds a chip of 36 plus a scroll bar and 2 pixels, so the bar has a place when
    // the categories overflow and the chips are not cropped.
    chipScroll->setFixedHeight(36 + Theme::scrollBarThickness + 2);
    m_chipRow = new QWidget(chipScroll);
    auto* chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    chipScroll->setWidget(m_chipRow);
    col->addWidget(chipScroll);
}

void PosTerminalScreen::addGrid(QWidget* catalogue, QVBoxLayout* col)
{
    m_grid = new PosProductGrid(catalogue);
    m_grid->setObjectName(QStringLiteral("productGrid"));
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setMouseTracking(true);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Clicking a tile leaves the focus where it is, so the next scan still types into the search
    // field.
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->viewport()->setAutoFillBackground(false);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setCursor(Qt::PointingHandCursor);
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The row is checked against the filtered list before it is read, as visibleProduct()
        // requires.
        if (index.isValid() && index.row() < m_state.visibleProducts.size())
            addToCart(m_state.visibleProduct(index.row()));
    });
    col->addWidget(m_grid, 1);
}

// A narrow window's foot under the grid: the cart's count and total, and the way to it.
void PosTerminalScreen::addNarrowBar(QWidget* catalogue, QVBoxLayout* col)
{
    m_narrowBar = new QFrame(catalogue);
    m_narrowBar->setObjectName(QStringLiteral("formCard"));
    auto* bar = new QHBoxLayout(m_narrowBar);
    bar->setContentsMargins(16, 10, 16, 10);
    auto* barText = new QVBoxLayout;
    m_narrowCount = textLabel(QString(), QStringLiteral("itemsInCart"), 13, QFont::DemiBold, QStringLiteral("muted"));
    m_narrowTotal = textLabel(QString(), QStringLiteral("narrowTotal"), 20, QFont::ExtraBold, QStringLiteral("amount"));
    barText->addWidget(m_narrowCount);
    barText->addWidget(m_narrowTotal);
    bar->addLayout(barText, 1);
    m_processOrder = new QPushButton(Icons::icon(QStringLiteral("receipt_long"), Qt::white, 20),
                                     QStringLiteral("PROCESS ORDER"), m_narrowBar);
    m_processOrder->setObjectName(QStringLiteral("processOrder"));
    m_processOrder->setMinimumHeight(46);
    // The button opens the cart in a sheet, because the side pane with the checkout is hidden at
    // this width.
    connect(m_processOrder, &QPushButton::clicked, this, &PosTerminalScreen::openCartSheet);
    bar->addWidget(m_processOrder);
    col->addWidget(m_narrowBar);
}

void PosTerminalScreen::addSidePane(QWidget* body, QHBoxLayout* row)
{
    auto* sideFrame = new QFrame(body);
    sideFrame->setObjectName(QStringLiteral("formCard"));
    sideFrame->setFixedWidth(kCartWidth);
    // Shown by arrange() once the window is wide: a hidden pane asks no width of a narrow window.
    sideFrame->hide();
    auto* sideLay = new QVBoxLayout(sideFrame);
    sideLay->setContentsMargins(0, 0, 0, 0);
    m_sidePane = new PosCartPane(this, sideFrame);
    sideLay->addWidget(m_sidePane);
    row->addWidget(sideFrame);
    // arrange() finds the frame through this property and shows or hides it as a whole, so no
    // empty card is left standing around a hidden pane.
    m_sidePane->setProperty("frame", QVariant::fromValue<QObject*>(sideFrame));
}

void PosTerminalScreen::rebuildChips()
{
    // The cast relies on addChipRow() having given the row a QHBoxLayout.
    auto* lay = static_cast<QHBoxLayout*>(m_chipRow->layout());
    while (QLayoutItem* item = lay->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A button group is exclusive by default, so checking one chip unchecks the one before.
    auto* group = new QButtonGroup(m_chipRow);
    auto chip = [&](qint64 id, const QString& label) {
        // "&" would be read as a shortcut marker ("Oil & Ghee").
        auto* b = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The id is written into the object name, and selectCategory() finds the chip to check by
        // building the same name.
        b->setObjectName(QStringLiteral("categoryChip_%1").arg(id));
        b->setProperty("role", QStringLiteral("filterChip"));
        b->setCheckable(true);
        b->setChecked(id == m_state.selectedCategoryId);
        b->setFixedHeight(36);
        b->setCursor(Qt::PointingHandCursor);
        group->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, id] { selectCategory(id); });
        lay->addWidget(b);
    };
    // Category id 0 stands for no category filter, so this chip comes first and is always there,
    // even when the catalogue has no categories.
    chip(0, QStringLiteral("All"));
    for (const Row& c : m_state.catalogue.categories)
        chip(Format::readInt(c.value(QStringLiteral("id"))), c.value(QStringLiteral("name")).toString());
    lay->addStretch();
}

namespace {
// Decides whether the search may take the focus once the catalogue has
// loaded. From its making it notes a clerk's move of the focus (by key, click
// or shortcut); from the load on, anything opened over the till: a dialog,
// sheet, list or question (each a QDialog), a modal window, or another screen
// hiding the till. What opened may have closed again by the time the search
// would take the focus, so it is noted as it opens, not looked for later.
class TillFocusWatch : public QObject {
public:
    // The filter sits on the application, because a dialog or a focus change can happen on objects
    // that have nothing to do with the till. It sees every event, so the watch is deleted as soon
    // as it has given its answer.
    explicit TillFocusWatch(QWidget* till) : QObject(till), m_till(till) { qApp->installEventFilter(this); }

    // The catalogue is shown: what opens from now on covers the till.
    void loaded()
    {
        m_loaded = true;
        // Remembers who has the focus as the load ends, so that an unchanged focus is not mistaken
        // for a move by the clerk.
        m_focusAtLoad = QApplication::focusWidget();
    }

    bool searchMayTakeFocus() const
    {
        // First come the two things noted as they happened, then what can be seen at this moment.
        // A till that is not visible at all never gets the focus.
        if (m_moved || m_covered || !m_till->isVisible())
            return false;
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false;
        // A panel over the window: drawn there as a child, so no modal window tells of it.
        for (const OverlayHost* host : m_till->window()->findChildren<OverlayHost*>(Qt::FindDirectChildrenOnly)) {
            if (host->isVisible())
                return false;
        }
        // The screen on top of the stack holding the till is the till.
        for (QWidget* at = m_till->parentWidget(); at; at = at->parentWidget()) {
            // Only the nearest navigator above the till is asked. A till that stands in none
            // passes this check.
            if (auto* nav = qobject_cast<Navigator*>(at)) {
                if (!nav->top() || !nav->top()->isAncestorOf(m_till))
                    return false;
                break;
            }
        }
        // The focus is where the load left it, or in the till: nothing else has it.
        QWidget* focus = QApplication::focusWidget();
        return !focus || focus == m_focusAtLoad || m_till->isAncestorOf(focus);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
            // Only reasons that stem from a person count. Focus set by code, or returned when the
            // window is activated, arrives with another reason and leaves the flag alone.
            if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason
                || r == Qt::ShortcutFocusReason)
                m_moved = true;
            break;
        }
        case QEvent::Show:
            // Windows shown before the load ended are not counted here; if one of them is still
            // open later, searchMayTakeFocus() sees it for itself.
            if (m_loaded && opensOver(watched))
                m_covered = true;
            break;
        case QEvent::Hide:
            if (m_loaded && watched == m_till)
                m_covered = true;
            break;
        default:
            break;
        }
        // The event always goes on to its receiver: the watch observes and swallows nothing.
        return QObject::eventFilter(watched, e);
    }

private:
    static bool opensOver(QObject* watched)
    {
        if (qobject_cast<QDialog*>(watched))
            return true;
        auto* w = qobject_cast<QWidget*>(watched);
        // Takes in a modal window that is not a QDialog. Tooltips and other windows that do not
        // block are left out.
        return w && w->isWindow() && w->isModal();
    }

    QWidget* m_till;
    // The widget may be deleted between the load and the question; the pointer then turns null and
    // matches no focused widget.
    QPointer<QWidget> m_focusAtLoad;
    bool m_loaded = false;
    bool m_moved = false;
    bool m_covered = false;
};
} // namespace

void PosTerminalScreen::initTerminal()
{
    // The search takes the focus once loaded, unless the clerk has moved it
    // or something has opened over the till meanwhile: a timer never takes
    // the focus from what the clerk now faces.
    m_focusWatch = new TillFocusWatch(this);
    auto future = LocalDatabaseService::instance().run([](DatabaseHandle& db) { return PosService::loadCatalogue(db); });
    whenFinished(this, future, [this](QFuture<PosService::Catalogue> f) {
        // When the load fails, the state is left as it was and the till opens all the same, with
        // no products to show.
        if (const auto loaded = valueOf(f, QStringLiteral("POS Init Error: ")))
            m_state.loaded(*loaded);
        m_state.isLoading = false;
        // The chips and the grid are filled while the spinner still covers them, so the till
        // appears complete when the page is switched.
        rebuildChips();
        refreshGrid();
        m_stack->setCurrentIndex(1);
        arrange();
        // Brings the side pane and the narrow bar up to date with the default customer and the
        // totals.
        changed();
        if (auto* watch = static_cast<TillFocusWatch*>(m_focusWatch.data()))
            watch->loaded();
        QTimer::singleShot(300, this, [this] {
            // The watch is looked up again after the wait rather than captured, since it may have
            // been deleted meanwhile; with no watch the focus is left alone.
            auto* watch = static_cast<TillFocusWatch*>(m_focusWatch.data());
            const bool take = watch && watch->searchMayTakeFocus();
            // Deleting it also ends its filtering of the application's events, which nothing needs
            // after this one decision.
            delete watch;
            if (take)
                focusSearch();
        });
        // Sent before the 300 milliseconds are over, so a listener cannot yet count on the search
        // having the focus.
        emit ready();
    });
}

void PosTerminalScreen::refreshGrid()
{
    // The state must already hold the new list, as the reset makes the view read it again.
    m_model->reset();
    // Fewer or more products may need the scroll bar, or no longer.
    m_grid->layoutTiles();
}

void PosTerminalScreen::arrange()
{
    // The screen's own width counts, not the window's: 799 gets the narrow bar, 800 the side pane.
    const bool wide = width() >= kWideBreakpoint;
    if (auto* frame = qobject_cast<QWidget*>(m_sidePane->property("frame").value<QObject*>()))
        frame->setVisible(wide);
    m_narrowBar->setVisible(!wide);
    // The side pane now shows the same cart, so an open cart sheet is closed instead of standing
    // over it.
    if (wide && m_sheet)
        m_sheet->reject();
}

void PosTerminalScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    arrange();
}

void PosTerminalScreen::focusSearch()
{
    // While the spinner is up the field is hidden and the call does nothing; so it may be called
    // at any time.
    if (m_search && m_search->isVisible())
        m_search->setFocus(Qt::OtherFocusReason);
}

void PosTerminalScreen::changed()
{
    emit cartChanged();
}

void PosTerminalScreen::addToCart(const Row& product)
{
    m_state.cart.add(product);
    // Clearing the field runs the textChanged handler, which filters and resets the grid before
    // the next line. The product was read out of the catalogue before the call, so the reset does
    // not disturb it.
    m_search->clear();
    changed();
    focusSearch();
}

void PosTerminalScreen::updateCartQty(int line, double change)
{
    // Queued: the button that asked is part of the rows being rebuilt.
    QTimer::singleShot(0, this, [this, line, change] {
        m_state.cart.changeQty(line, change);
        changed();
    });
}

void PosTerminalScreen::setPriceTier(const QString& tier)
{
    m_state.cart.setTier(tier);
    // The tiles print the rate of the chosen tier. The same products stay visible, so a repaint is
    // enough and the grid is not reset.
    m_grid->viewport()->update();
    changed();
}

void PosTerminalScreen::toggleGst()
{
    m_state.cart.setGst(!m_state.cart.gstOn);
    changed();
}

void PosTerminalScreen::setDiscountType(DiscountType type)
{
    m_state.cart.setDiscountType(type);
    changed();
}

void PosTerminalScreen::setDiscountText(const QString& text)
{
    m_state.cart.setDiscountText(text);
    changed();
}

void PosTerminalScreen::setPayMode(const QString& mode)
{
    m_state.payMode = mode;
    changed();
}

void PosTerminalScreen::selectCategory(qint64 id)
{
    m_state.selectCategory(id);
    // The checks follow the state even when the category was chosen by something other than a
    // click on a chip.
    for (auto* b : m_chipRow->findChildren<QPushButton*>())
        b->setChecked(b->objectName() == QStringLiteral("categoryChip_%1").arg(id));
    refreshGrid();
}

void PosTerminalScreen::submitSearch()
{
    const QString text = m_search->text();
    const PosService::BarcodeMatch match = PosService::findBarcode(m_state.catalogue, text);
    // Enter in an empty field is ignored without a notice.
    if (match.status == PosService::BarcodeStatus::Blank)
        return;
    if (match.status == PosService::BarcodeStatus::Found)
        addToCart(m_state.catalogue.products.row(match.index));
    else
        Notice::show(this, QStringLiteral("Barcode not found"));
    // addToCart() has already cleared the field on a match. This clears it after a miss too, so
    // the next scan does not get appended to the code that failed.
    m_search->clear();
    focusSearch();
}

void PosTerminalScreen::scanBarcodeCamera()
{
    auto* nav = Navigator::of(this);
    // Checked before the scanner page is made, since only a pushed page finds an owner.
    if (!nav)
        return;
    auto* page = new BarcodeScannerPage;
    // The page closes itself with the code as its result, and the navigator passes that to the
    // callback given to push() below.
    connect(page, &BarcodeScannerPage::answered, page, [page](const QString& code) {
        if (auto* n = Navigator::of(page))
            n->pop(code);
    });
    // The till may be gone when the scanner answers, so the callback goes through a guarded
    // pointer and drops the code in that case.
    QPointer<PosTerminalScreen> self(this);
    nav->push(page, [self](const QVariant& result) {
        if (self)
            self->scannedCode(result.toString());
    });
}

void PosTerminalScreen::scannedCode(const QString& code)
{
    // Leaving the scanner without a code is no miss, so it passes without a notice.
    if (code.isEmpty() || code == BarcodeScanner::kCancelled)
        return;
    const PosService::BarcodeMatch match = PosService::findBarcode(m_state.catalogue, code);
    if (match.status == PosService::BarcodeStatus::Found)
        addToCart(m_state.catalogue.products.row(match.index));
    else
        Notice::show(this, QStringLiteral("Barcode not found in database"));
}

void PosTerminalScreen::openCustomerPicker()
{
    OverlayHost::Options options;
    options.maxWidth = 400;
    options.maxHeight = 600;
    auto* host = new OverlayHost(this, options);
    host->setObjectName(QStringLiteral("customerPicker"));
    auto* col = new QVBoxLayout(host->panel());
    col->setContentsMargins(20, 16, 12, 16);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Select Customer"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("close"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::mutedText(), 20));
    connect(close, &QToolButton::clicked, host, &QDialog::reject);
    head->addWidget(close);
    col->addLayout(head);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("customerList"));
    list->setFrameShape(QFrame::NoFrame);
    // Each account takes 44 pixels and 8 are added around them, up to 480: 5 accounts ask for 228,
    // while 11 would ask for 492 and get 480, after which the list scrolls.
    list->setMinimumHeight(qMin(480, 44 * int(m_state.catalogue.accounts.size()) + 8));
    const RowTable& accounts = m_state.catalogue.accounts;
    const int name = accounts.columnOf(QStringLiteral("name"));
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        // Accounts without a name column still get a blank row each. The list must have one row
        // per account in the same order, because the choice is read back by row number.
        auto* item = new QListWidgetItem(name < 0 ? QString() : accounts.at(i, name).toString(), list);
        item->setSizeHint(QSize(0, 44));
    }
    col->addWidget(list, 1);
    const auto choose = [this, host, list](QListWidgetItem* item) {
        // A click can also activate the row on some styles: choose once.
        if (!host->isVisible())
            return;
        const int row = list->row(item);
        // The row is checked against the accounts before it is read; the picker closes either way.
        if (row >= 0 && row < m_state.catalogue.accounts.size())
            chooseCustomer(m_state.catalogue.accounts.row(row));
        host->accept();
    };
    connect(list, &QListWidget::itemClicked, host, choose);
    // Enter on the row the keys reached chooses it, as a click does.
    connect(list, &QListWidget::itemActivated, host, choose);
    host->open();
}

void PosTerminalScreen::chooseCustomer(const Row& account)
{
    m_state.customerId = Format::readInt(account.value(QStringLiteral("id")));
    m_state.customerName = account.value(QStringLiteral("name")).toString();
    changed();
}

void PosTerminalScreen::clearCart()
{
    m_state.clearCart();
    changed();
    // Comes after the redraw, so the focus ends in the search, ready for the next scan.
    focusSearch();
}

void PosTerminalScreen::clearCartAsking()
{
    if (m_state.cart.lines.isEmpty()) {
        // An empty cart holds nothing to lose, so it is cleared without asking; the payment mode
        // and the bill number still start afresh.
        clearCart();
        return;
    }
    Dialogs::ConfirmLook look;
    look.cancelText = QStringLiteral("Keep cart");
    // The question may be answered after the till has gone, so the answer is acted on only if it
    // still exists.
    QPointer<PosTerminalScreen> self(this);
    Dialogs::confirm(
        this, QStringLiteral("Clear Cart?"),
        QStringLiteral("Every line in the cart will be removed. The sale has not been made."), QStringLiteral("Clear Cart"),
        true,
        [self](bool yes) {
            if (yes && self)
                self->clearCart();
        },
        look);
}

void PosTerminalScreen::processCheckout()
{
    // Checked before anything else: a second press while the sale is being written must not make a
    // second sale.
    if (m_state.isProcessing)
        return;
    if (m_state.cart.lines.isEmpty()) {
        Notice::show(this, QStringLiteral("Cart is empty!"));
        return;
    }
    // Without an account id the sale could not be booked to anyone. This is where a till with no
    // default customer stops.
    if (!Documents::idOf(m_state.customerId)) {
        Notice::show(this, QStringLiteral("Select a customer to bill."));
        return;
    }
    // Set before the write is started, so that no later call can pass the check at the top.
    m_state.isProcessing = true;
    const PosService::CheckoutEntry entry = m_state.checkoutEntry(Clock::now());
    const qint64 tenant = Preferences::currentTenantId();
    // Held before CONFIRM goes grey, so it hands the focus to no field.
    HeldWrite::run(
        this, [entry, tenant](DatabaseHandle& db) { return PosService::checkout(db, entry, tenant); },
        [this](const Outcome& o) { finishCheckout(o); }, QStringLiteral("Offline Checkout Error: "));
    changed();
}

void PosTerminalScreen::finishCheckout(const Outcome& o)
{
    m_state.isProcessing = false;
    // Before the hold ends: a way out taken during the checkout leaves the sale made without asking.
    m_state.sold = o.isDone();
    changed();
    // A refusal reads as the cart's own checks do.
    const bool done = SaveEnding::report(this, o, QStringLiteral("Order Complete!"),
                                         [this](const QString& refusal) { Notice::show(this, refusal); });
    // When the sale was not made, the cart, the customer and the bill number are left as they
    // were, so the clerk can correct the cause and confirm again.
    if (done)
        showSuccessDialog(o.id);
    // Sent for success and failure alike; on success the dialog has been put up already.
    emit checkoutFinished(done);
}

namespace {
// Only its two buttons close it: no backdrop, no Escape.
class PosSuccessDialog : public OverlayHost {
public:
    using OverlayHost::OverlayHost;
    void finish(int result)
    {
        // The flag goes up before done(), so a reject() that comes as part of closing is let
        // through.
        m_closing = true;
        done(result);
    }

protected:
    void reject() override
    {
        // Escape reaches a dialog as reject(). Until one of the buttons has called finish() it is
        // dropped here.
        if (m_closing)
            OverlayHost::reject();
    }

private:
    bool m_closing = false;
};
} // namespace

OverlayHost* PosTerminalScreen::showSuccessDialog(qint64 transactionId)
{
    // On a narrow window the checkout was confirmed inside the cart sheet, which has to go before
    // the dialog is shown.
    if (m_sheet)
        m_sheet->reject();
    OverlayHost::Options options;
    options.maxWidth = 380;
    options.closeOnBackdrop = false;
    auto* host = new PosSuccessDialog(this, options);
    host->setObjectName(QStringLiteral("orderCompleteDialog"));
    auto* col = new QVBoxLayout(host->panel());
    col->setContentsMargins(28, 24, 28, 20);
    col->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), Brand::green, 72));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    auto* heading = textLabel(QStringLiteral("Order Complete!"), QStringLiteral("orderComplete"), 22, QFont::Bold, QStringLiteral("title"));
    heading->setAlignment(Qt::AlignCenter);
    col->addWidget(heading);
    // The amount and the mode are read from the state, so this dialog must be built before
    // clearCart() resets them.
    auto* line = textLabel(QStringLiteral("₹") + Format::fixed2(m_state.cart.grandTotal) + QStringLiteral(" via ") +
                               m_state.payMode + QStringLiteral("."),
                           QStringLiteral("orderSummary"), 14, QFont::Normal, QStringLiteral("muted"));
    line->setAlignment(Qt::AlignCenter);
    col->addWidget(line);
    col->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* next = new QPushButton(QStringLiteral("New Order"));
    next->setObjectName(QStringLiteral("newOrder"));
    next->setProperty("variant", QStringLiteral("muted"));
    next->setMinimumHeight(42);
    auto* print = new QPushButton(Icons::icon(QStringLiteral("print"), Qt::white, 20), QStringLiteral("Print Receipt"));
    print->setObjectName(QStringLiteral("printReceipt"));
    print->setMinimumHeight(42);
    buttons->addWidget(next);
    buttons->addWidget(print);
    buttons->addStretch();
    col->addLayout(buttons);
    connect(next, &QPushButton::clicked, host, [this, host] {
        // The dialog closes first and the cart is cleared after it, so that the focus set by
        // clearCart() lands in a till no longer covered.
        host->finish(QDialog::Rejected);
        clearCart();
    });
    connect(print, &QPushButton::clicked, host, [this, host, transactionId] {
        host->finish(QDialog::Accepted);
        // The cart is cleared before the receipt is pushed: whoever comes back from it finds the
        // till ready for a new bill. The receipt needs only the transaction id, which was copied
        // into the handler.
        clearCart();
        if (auto* nav = Navigator::of(this))
            nav->push(new PrintDocumentScreen(QStringLiteral("sale"), transactionId));
    });
    host->open();
    return host;
}

void PosTerminalScreen::openCartSheet()
{
    // There is nothing to check out in an empty cart, and while a sheet is open a second press
    // must not stack another on it.
    if (m_state.cart.lines.isEmpty() || m_sheet)
        return;
    OverlayHost::Options options;
    options.placement = OverlayHost::Placement::Sheet;
    // The sheet takes up nine tenths, which leaves a strip of the till in sight above the cart.
    options.sheetFraction = 0.9;
    m_sheet = new OverlayHost(this, options);
    m_sheet->setObjectName(QStringLiteral("cartSheet"));
    auto* col = new QVBoxLayout(m_sheet->panel());
    col->setContentsMargins(0, 8, 0, 0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(16, 0, 8, 0);
    auto* title = new QLabel(QStringLiteral("Cart"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("close"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::mutedText(), 20));
    connect(close, &QToolButton::clicked, m_sheet.data(), &QDialog::reject);
    head->addWidget(close);
    col->addLayout(head);
    // A second pane on the same state as the hidden side pane. Both redraw on cartChanged, so a
    // change made in the sheet is there in the side pane when the window grows wide.
    col->addWidget(new PosCartPane(this), 1);
    m_sheet->open();
}

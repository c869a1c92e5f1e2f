#pragma once

#include "services/pos_service.h"

#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class OverlayHost;
class Spinner;

// The terminal's state without widgets: the catalogue read at opening, the
// grid's filter, the cart, the customer, the payment mode and the number the
// next sale carries.
struct PosTerminalScreenState {
    bool isLoading = true;
    bool isProcessing = false;
    // The cart is a sale made: its receipt question is up, and nothing in it is unsaved.
    bool sold = false;
    PosService::Catalogue catalogue;
    QVector<int> visibleProducts; // indices into catalogue.products
    qint64 selectedCategoryId = 0;
    QString searchText; // trimmed, lower case
    PosService::Cart cart;
    QVariant customerId;
    QString customerName;
    QVariant brokerAccountId; // never set here; the sale stores it empty
    QString billNo;
    QString payMode = QStringLiteral("Cash");

    // Takes the loaded catalogue: the default customer, a new number, the grid.
    void loaded(PosService::Catalogue loadedCatalogue);
    void filterProducts();
    void setSearchText(const QString& fieldText);
    void selectCategory(qint64 id);
    Row visibleProduct(int row) const;
    // A new sale: empty cart, no discount, "Cash", a new number.
    void clearCart();
    // The checkout's input from the state.
    PosService::CheckoutEntry checkoutEntry(const QDateTime& now) const;
};

// Tile pictures from the products' addresses, fetched once (safely, within
// limits) and kept in memory; a picture that is absent or failed shows the
// placeholder.
class PosTileImages : public QObject {
    Q_OBJECT
public:
    explicit PosTileImages(QObject* parent = nullptr);
    // The picture when fetched; null while loading, failed or without address.
    // Starts the fetch on first asking.
    QImage image(const QString& url);

signals:
    void arrived();

private:
    QCache<QString, QImage> m_cache;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
};

// The grid's model: one row per visible product.
class PosProductModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { ProductRole = Qt::UserRole + 1 };
    explicit PosProductModel(const PosTerminalScreenState* state, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_state(state)
    {
    }
    void reset();
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const PosTerminalScreenState* m_state;
};

// Paints a product tile: picture, name, price at the tier, stock badge.
class PosTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PosTileDelegate(const PosTerminalScreenState* state, PosTileImages* images, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_state(state), m_images(images)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The grid's cell: the tile and the gap after it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const PosTerminalScreenState* m_state;
    PosTileImages* m_images;
};

// The terminal's product grid: tiles at most 180 wide, 12 apart, 0.85 as
// wide as high, filling the row. Each cell holds a tile and the gap after it.
// The tiles are laid out again, at once, whenever the viewport's size
// changes or the products shown do, so what is shown never depends on the
// order in which the window's events happen to arrive.
class PosProductGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int kTileMaxWidth = 180;
    static constexpr int kTileGap = 12;
    static constexpr double kTileAspect = 0.85; // width : height

    explicit PosProductGrid(QWidget* parent = nullptr);
    // The cell of a row `width` wide: the fewest columns whose tiles keep
    // to the widest tile, sharing the row between them.
    static QSize cellSize(int width);
    // Where the tile of a cell is painted (the gap after it left out).
    static QRectF tileRect(const QRect& cell);
    void layoutTiles();

protected:
    // A QAbstractScrollArea hands its viewport's resizes to this.
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    bool m_laying = false;
};

class PosTerminalScreen;

// The cart pane: customer, tier and GST, the lines, the discount, the total,
// the payment mode and the confirm button. The terminal shows one beside the
// grid and another in the narrow window's sheet; both follow the state.
class PosCartPane : public QWidget {
    Q_OBJECT
public:
    explicit PosCartPane(PosTerminalScreen* terminal, QWidget* parent = nullptr);
    void render();

private:
    void addCustomerRows(QVBoxLayout* col);
    void addMiddle(QVBoxLayout* col);
    void addTotalRows(QVBoxLayout* col);
    void addCheckoutFoot(QVBoxLayout* col);
    QWidget* lineRow(int i, const PosService::CartLine& line);

    PosTerminalScreen* m_terminal;
    QPushButton* m_customer;
    QComboBox* m_tier;
    QPushButton* m_gst;
    QStackedWidget* m_middle;
    QVBoxLayout* m_lines;
    QComboBox* m_discountType;
    QLineEdit* m_discount;
    QLabel* m_total;
    QButtonGroup* m_pay;
    QPushButton* m_confirm;
    Spinner* m_confirmSpinner;
};

// The counter screen for quick retail sales.
class PosTerminalScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosTerminalScreen(QWidget* parent = nullptr);

    PosTerminalScreenState& state() { return m_state; }
    QLineEdit* searchField() const { return m_search; }
    PosProductGrid* grid() const { return m_grid; }

    void addToCart(const Row& product);
    void updateCartQty(int line, double change);
    void setPriceTier(const QString& tier);
    void toggleGst();
    void setDiscountType(Documents::DiscountType type);
    void setDiscountText(const QString& text);
    void setPayMode(const QString& mode);
    void selectCategory(qint64 id);
    // Enter in the search field: the exact barcode look-up.
    void submitSearch();
    // The camera page; its answer goes through the same look-up.
    void scanBarcodeCamera();
    void scannedCode(const QString& code);
    void openCustomerPicker();
    void chooseCustomer(const Row& account);
    void clearCart();
    // The clear button: a cart holding lines is a sale not yet made, so it
    // asks first ("Keep cart" holds the focus); an empty cart clears at once.
    void clearCartAsking();
    void processCheckout();
    void finishCheckout(const Outcome& o);
    // The success dialog of a stored sale (returned for tests).
    OverlayHost* showSuccessDialog(qint64 transactionId);
    void openCartSheet();

signals:
    // The catalogue is loaded and shown.
    void ready();
    // The cart, customer, tier, discount or payment mode changed.
    void cartChanged();
    // A checkout ended (stored or not).
    void checkoutFinished(bool stored);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void initTerminal();
    void buildBody();
    void addSearchField(QWidget* catalogue, QVBoxLayout* col);
    void addChipRow(QWidget* catalogue, QVBoxLayout* col);
    void addGrid(QWidget* catalogue, QVBoxLayout* col);
    void addNarrowBar(QWidget* catalogue, QVBoxLayout* col);
    void addSidePane(QWidget* body, QHBoxLayout* row);
    void rebuildChips();
    void refreshGrid();
    void arrange();
    void focusSearch();
    void changed();

    PosTerminalScreenState m_state;
    PosTileImages* m_images;
    PosProductModel* m_model;
    PosTileDelegate* m_delegate;
    QStackedWidget* m_stack;
    QLineEdit* m_search = nullptr;
    QWidget* m_chipRow = nullptr;
    PosProductGrid* m_grid = nullptr;
    PosCartPane* m_sidePane = nullptr;
    QWidget* m_narrowBar = nullptr;
    QLabel* m_narrowCount = nullptr;
    QLabel* m_narrowTotal = nullptr;
    QPushButton* m_processOrder = nullptr;
    QPointer<OverlayHost> m_sheet;
    bool m_suppressSearch = false;
    QPointer<QObject> m_focusWatch;
};

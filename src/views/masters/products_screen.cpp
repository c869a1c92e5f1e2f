#include "views/masters/products_screen.h"

#include "app/theme.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/product_service.h"
#include "widgets/catalogue_widgets.h"
#include "views/masters/product_form_screen.h"
#include "widgets/form_frame.h"
#include "widgets/icons.h"
#include "widgets/register_frame.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
QString textOf(const Row& row, const QString& key)
{
    const QVariant v = row.value(key);
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

// The 48 by 48 tile: the product's picture when its file exists, else a box icon.
QLabel* pictureTile(const Row& row)
{
    auto* tile = new QLabel;
    tile->setObjectName(QStringLiteral("productTile"));
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    const QString path = textOf(row, QStringLiteral("image"));
    QPixmap picture;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        picture.load(path);
    QPixmap out(48 * 2, 48 * 2);
    out.setDevicePixelRatio(2);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, 48, 48), 10, 10);
    p.setClipPath(clip);
    if (!picture.isNull()) {
        const QPixmap scaled = picture.scaled(QSize(96, 96), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap(QRectF(0, 0, 48, 48), scaled,
                     QRectF((scaled.width() - 96) / 2.0, (scaled.height() - 96) / 2.0, 96, 96));
        tile->setProperty("hasPicture", true);
    } else {
        p.fillPath(clip, Theme::withAlpha(Brand::green, 0.12));
        p.drawPixmap(12, 12, Icons::pixmap(QStringLiteral("inventory_2"), Brand::green, 24));
        tile->setProperty("hasPicture", false);
    }
    p.end();
    tile->setPixmap(out);
    return tile;
}

QWidget* twoLines(const QString& first, const QString& firstStyle, const std::optional<QString>& second,
                  const QString& secondStyle)
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(2);
    auto* a = new QLabel(first, w);
    a->setObjectName(QStringLiteral("cellText"));
    a->setStyleSheet(firstStyle);
    col->addWidget(a);
    if (second) {
        auto* b = new QLabel(*second, w);
        b->setObjectName(QStringLiteral("cellSubText"));
        b->setStyleSheet(secondStyle);
        col->addWidget(b);
    }
    return w;
}
} // namespace

QStringList ProductsScreenState::searchedTexts(const Row& row)
{
    return {textOf(row, QStringLiteral("name")), textOf(row, QStringLiteral("category_name")),
            textOf(row, QStringLiteral("hsn_code"))};
}

QString ProductsScreenState::nameText(const Row& row)
{
    const QVariant n = row.value(QStringLiteral("name"));
    return n.isNull() || !n.isValid() ? QStringLiteral("Unknown Product") : n.toString();
}

QString ProductsScreenState::categoryText(const Row& row)
{
    const QVariant c = row.value(QStringLiteral("category_name"));
    return c.isNull() || !c.isValid() ? QStringLiteral("Uncategorized") : c.toString();
}

std::optional<QString> ProductsScreenState::brandText(const Row& row)
{
    const QString b = textOf(row, QStringLiteral("brand_name"));
    return b.isEmpty() ? std::nullopt : std::optional<QString>(b);
}

QString ProductsScreenState::hsnText(const Row& row)
{
    const QVariant h = row.value(QStringLiteral("hsn_code"));
    return QStringLiteral("HSN: ") + (h.isNull() || !h.isValid() ? QStringLiteral("N/A") : h.toString());
}

QString ProductsScreenState::unitText(const Row& row)
{
    return QStringLiteral("Unit: ") + textOf(row, QStringLiteral("unit"));
}

QString ProductsScreenState::gstText(const Row& row)
{
    const QVariant g = row.value(QStringLiteral("default_gst_rate"));
    return (g.isNull() || !g.isValid() ? QStringLiteral("0") : Format::plain(g)) + QStringLiteral("%");
}

ProductsScreen::ProductsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by name, category, or HSN..."));
    m_frame->setSearchedTexts(&ProductsScreenState::searchedTexts);
    m_frame->setEmptyText(QStringLiteral("No products found."), QStringLiteral("inventory_2"));
    m_frame->setColumns(
        {{QStringLiteral("Product Info"), false, 240},
         {QStringLiteral("Category & Brand")},
         {QStringLiteral("HSN & Unit")},
         {QStringLiteral("GST Rate"), true},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            const QString text = Theme::rgba(Theme::textColor());
            switch (column) {
            case 0: {
                auto* w = new QWidget;
                auto* lay = new QHBoxLayout(w);
                lay->setContentsMargins(0, 4, 0, 4);
                lay->setSpacing(12);
                lay->addWidget(pictureTile(row));
                auto* name = new QLabel(ProductsScreenState::nameText(row), w);
                name->setObjectName(QStringLiteral("cellText"));
                name->setWordWrap(true);
                name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
                name->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(text));
                lay->addWidget(name, 1);
                return CatalogueWidgets::widgetCell(w);
            }
            case 1:
                return CatalogueWidgets::widgetCell(
                    twoLines(ProductsScreenState::categoryText(row), QStringLiteral("font-weight: 700; color: %1;").arg(text),
                             ProductsScreenState::brandText(row),
                             QStringLiteral("font-size: 12px; color: %1;").arg(Theme::rgba(Brand::green))));
            case 2: {
                const bool hasUnit = !row.value(QStringLiteral("unit")).isNull();
                return CatalogueWidgets::widgetCell(twoLines(
                    ProductsScreenState::hsnText(row), QStringLiteral("color: %1;").arg(text),
                    hasUnit ? std::optional<QString>(ProductsScreenState::unitText(row)) : std::nullopt,
                    QStringLiteral("font-size: 11px; color: %1;").arg(Theme::rgba(Theme::mutedText()))));
            }
            case 3:
                return CatalogueWidgets::textCell(ProductsScreenState::gstText(row), true);
            default:
                return CatalogueWidgets::editDeleteCell(
                    row, QStringLiteral("Product"), [this](const Row& r) { openForm(r); }, [this](qint64 id) { deleteProduct(id); });
            }
        });
    m_frame->table()->verticalHeader()->setDefaultSectionSize(68);
    // The product tile and name keep their width on a narrow window; the category column takes what is left.
    QHeaderView* header = m_frame->table()->horizontalHeader();
    for (int c = 2; c < m_frame->table()->columnCount(); ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->resizeSection(0, 280);
    m_frame->setLoader(
        [] {
            return LocalDatabaseService::instance().run(
                [](DatabaseHandle& db) -> std::optional<Rows> { return ProductService::loadRegister(db); });
        },
        QStringLiteral("Error fetching offline products: "));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 1000), QStringLiteral("Products"),
                         QStringLiteral("Items & Products"),
                         RegisterFrame::floatingButton(QStringLiteral("New Product"), [this] { openForm(std::nullopt); }));
    fetchProducts();
}

void ProductsScreen::fetchProducts()
{
    m_frame->reload();
}

void ProductsScreen::openForm(const std::optional<Row>& product)
{
    m_frame->pushForm(this, [product] { return new ProductFormScreen(product); });
}

void ProductsScreen::deleteProduct(qint64 id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Product?"),
        QStringLiteral("Are you sure you want to delete this product? It cannot be deleted if it has billing history."),
        [id] {
            return LocalDatabaseService::instance().run([id](DatabaseHandle& db) -> QVariantMap {
                if (ProductService::deleteProduct(db, id) == ProductService::DeleteOutcome::Referenced)
                    return {{"status", 409},
                            {"message", QStringLiteral("Cannot delete product with existing billing or order history.")}};
                return {{"status", 200}};
            });
        },
        QStringLiteral("Product deleted successfully"));
}

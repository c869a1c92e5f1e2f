/*
 * Edits one product, new or stored, through a state object that holds the entries and a screen
 * that shows them. The constructor shows a spinner page and starts initForm, which reads the pick
 * lists on the database thread; when that ends, the stored row is laid over the state and build
 * makes the fields. From then on the widgets write their changes into the state, and the checks
 * and the save read the state, not the widgets. The lists must be loaded before the row is filled
 * in, and the fields must exist before they are bound.
 */
#include "views/masters/product_form_screen.h"

#include "platform/image_picker.h"
#include "services/async.h"
#include "services/bounds.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"
#include "widgets/spinner.h"
#include "widgets/typed_entries.h"

#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

// ---- state

namespace {
// The name of the row whose id reads as `id`, else none.
std::optional<QString> productNameOfId(const Rows& rows, qint64 id)
{
    // Ids are compared as numbers. An id that does not read as one gives an empty optional, which
    // equals no id, and a match whose name is null does not end the search.
    for (const Row& r : rows) {
        if (idFromText(r.value(QStringLiteral("id"))) == id) {
            const QVariant n = r.value(QStringLiteral("name"));
            if (!n.isNull())
                return n.toString();
        }
    }
    return std::nullopt;
}

// Turns a row's stored id into a choice, with the name taken from the loaded list first, then from
// the row itself, then "Unknown". With category_id 7, no row 7 in the list and category_name
// "Seeds", the result is 7 and "Seeds", so saving keeps the id although the list does not offer
// it.
ProductChoice storedChoice(const Row& product, const QString& idKey, const QString& nameKey, const Rows& rows)
{
    ProductChoice c;
    const QVariant v = product.value(idKey);
    // A null, missing or zero id means that nothing is chosen; a name in the row is then ignored.
    if (v.isNull() || !v.isValid() || Format::plain(v) == QLatin1String("0"))
        return c;
    c.id = idFromText(v);
    if (!c.id)
        return {};
    if (const auto n = productNameOfId(rows, *c.id))
        c.name = *n;
    else if (!product.value(nameKey).isNull() && product.contains(nameKey))
        c.name = product.value(nameKey).toString();
    else
        c.name = QStringLiteral("Unknown");
    return c;
}
} // namespace

// Expects the loaded lists to be in place: the names of category and brand are looked up in them,
// and units and types may grow here. The opening stock is not read, so an edited product keeps the
// default "0" for it.
void ProductFormScreenState::fillFrom(const Row& p)
{
    name = fieldText(p, QStringLiteral("name"));
    hsnCode = fieldText(p, QStringLiteral("hsn_code"));
    gstRate = fieldText(p, QStringLiteral("default_gst_rate"), QStringLiteral("0"));
    commissionRate = fieldText(p, QStringLiteral("commission_rate"), QStringLiteral("0"));
    purchasePrice = fieldText(p, QStringLiteral("purchase_price"), QStringLiteral("0"));
    wholesalePrice = fieldText(p, QStringLiteral("wholesale_price"), QStringLiteral("0"));
    salePrice = fieldText(p, QStringLiteral("sale_price"), QStringLiteral("0"));
    mrp = fieldText(p, QStringLiteral("mrp"), QStringLiteral("0"));

    const QVariant u = p.value(QStringLiteral("unit"));
    unit = u.isNull() || !u.isValid() ? std::nullopt : std::optional<QString>(u.toString());
    // The combo box is filled from this list, so a stored unit that the list lacks has to be added
    // to be selectable. With the units Bag and Kg and a stored "Tin", the list becomes Bag, Kg,
    // Tin.
    if (unit && !units.contains(*unit))
        units.append(*unit);
    const QVariant t = p.value(QStringLiteral("product_type"));
    // A row without a type gets General, so an edited product passes typeError, while a new one
    // starts with no type. A missing unit has no such default and must be chosen before saving.
    type = t.isNull() || !t.isValid() ? QStringLiteral("General") : t.toString();
    if (!types.contains(*type))
        types.append(*type);

    const QVariant img = p.value(QStringLiteral("image"));
    storedPicture = img.isNull() || !img.isValid() ? std::nullopt : std::optional<QString>(img.toString());

    category = storedChoice(p, QStringLiteral("category_id"), QStringLiteral("category_name"), categories);
    brand = storedChoice(p, QStringLiteral("brand_id"), QStringLiteral("brand_name"), brands);
}

ProductChoice ProductFormScreenState::choiceOf(const QVariant& id, const QString& text)
{
    return {idFromText(id), text};
}

QString ProductFormScreenState::picture() const
{
    if (pickedPicture)
        return *pickedPicture;
    return storedPicture.value_or(QString());
}

// Differs from picture() for a stored path whose file is gone: nothing is shown, yet the path is
// still saved, so opening and saving a product does not drop it.
std::optional<QString> ProductFormScreenState::shownPicture() const
{
    if (pickedPicture)
        return pickedPicture;
    if (storedPicture && !storedPicture->isEmpty() && QFileInfo(*storedPicture).isFile())
        return storedPicture;
    return std::nullopt;
}

// An empty string means that the entry is fine; addChecks hands the result to the frame as it is.
// The same holds for the type and the unit.
QString ProductFormScreenState::nameError() const
{
    return name.isEmpty() ? QStringLiteral("Name is required") : QString();
}

QString ProductFormScreenState::typeError() const
{
    return type ? QString() : QStringLiteral("Required");
}

QString ProductFormScreenState::unitError() const
{
    return unit ? QString() : QStringLiteral("Required");
}

// Copies the texts as typed, without parsing. An unchosen brand or category goes out as an empty
// id. An unchosen type or unit would go out as an empty text, but saveProduct validates both
// first.
ProductService::ProductEntries ProductFormScreenState::entries() const
{
    ProductService::ProductEntries e;
    e.name = name;
    e.hsnCode = hsnCode;
    e.purchasePrice = purchasePrice;
    e.wholesalePrice = wholesalePrice;
    e.salePrice = salePrice;
    e.mrp = mrp;
    e.gstRate = gstRate;
    e.commissionRate = commissionRate;
    e.openingStock = openingStock;
    e.categoryId = category.id;
    e.brandId = brand.id;
    e.productType = type.value_or(QString());
    e.unit = unit.value_or(QString());
    e.image = picture();
    return e;
}

// ---- picture box

PictureBox::PictureBox(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("pictureBox"));
    setFixedSize(120, 120);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Add Photo"));
}

// No path, or a file that cannot be read as an image, gives a null pixmap, for which paintEvent
// draws the icon and the text instead.
void PictureBox::setPicture(const std::optional<QString>& path)
{
    m_pixmap = path ? QPixmap(*path) : QPixmap();
    update();
}

// Draws the whole button without calling the base class, so pressing or hovering has no look of
// its own; only focus shows, in the border colour.
void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a pixel in on each side, a line one pixel wide covers whole pixels: in the 120 box the
    // frame runs from 0.5 to 119.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(r, 12, 12);
    p.setClipPath(clip);
    p.fillPath(clip, Theme::withAlpha(Brand::green, Theme::isDark() ? 0.15 : 0.08));
    if (!m_pixmap.isNull()) {
        // Fill the box, cut to its shape.
        const QPixmap scaled = m_pixmap.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The scaled picture covers the box and may overhang it, so an offset can be negative: a
        // 200 x 100 picture becomes 240 x 120 and is drawn at x = -60, losing 60 pixels on each
        // side.
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    } else {
        // Laid out for the fixed 120 box: the icon starts (120 - 36) / 2 = 42 from the left and
        // ends at 30 + 36 = 66 from the top, clear of the text at 72.
        p.drawPixmap((width() - 36) / 2, 30, Icons::pixmap(QStringLiteral("add_a_photo"), Brand::green, 36));
        p.setPen(Theme::mutedText());
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.drawText(QRect(0, 72, width(), 20), Qt::AlignCenter, QStringLiteral("Add Photo"));
    }
    // The clip ends here, as it would cut off the outer half of the border line.
    p.setClipping(false);
    p.setPen(QPen(hasFocus() ? Brand::green : Theme::border(), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 12, 12);
}

// ---- screen

ProductFormScreen::ProductFormScreen(std::optional<Row> product, QWidget* parent)
    : QWidget(parent), m_product(std::move(product))
{
    setObjectName(QStringLiteral("productFormScreen"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    lay->addWidget(m_pages);
    // The spinner must be the first page: build adds the form as page 1 and removes page 0.
    m_pages->addWidget(new ResponsiveLayout(centredSpinner(), QStringLiteral("Products"),
                                            new CustomAppBar(QStringLiteral("Loading..."), {}, false), nullptr));
    initForm();
}

void ProductFormScreen::initForm()
{
    struct Loaded {
        Rows categories, brands;
        std::optional<QStringList> units;
        QString error;
    };
    // The task captures nothing from the screen and returns its results by value, so it shares no
    // state with the form while it runs.
    auto loaded = LocalDatabaseService::instance().run([](DatabaseHandle& db) {
        Loaded l;
        // Around the reads themselves, on the database thread: what failed
        // is told apart from what was read.
        try {
            // Read into locals first, so both lists are taken over or neither: if the brands fail,
            // the categories are dropped too. If only the units fail, both lists stay and `units`
            // is left unset.
            Rows categories = db.queryTable(QStringLiteral("product_categories"), {}, {}, QStringLiteral("name ASC"));
            Rows brands = db.queryTable(QStringLiteral("product_brands"), {}, {}, QStringLiteral("name ASC"));
            l.categories = categories;
            l.brands = brands;
            l.units = ProductService::loadUnitList(db);
        } catch (const std::exception& e) {
            l.error = QString::fromUtf8(e.what());
        }
        return l;
    });
    whenFinished(this, loaded, [this](QFuture<Loaded> done) {
        const QString logPrefix = QStringLiteral("Error loading local dependencies: ");
        if (const auto l = valueOf(done, logPrefix)) {
            m_state.categories = l->categories;
            m_state.brands = l->brands;
            if (l->units)
                m_state.units = *l->units;
            if (!l->error.isEmpty())
                qDebug().noquote() << logPrefix + l->error;
            else
                m_state.types = ProductService::productTypes();
        }
        // Comes after the lists are stored, since fillFrom looks names up in them and appends to
        // them; the other way round, the assignments above would drop an added unit. It also runs
        // after a failed read, so the form opens with what there is.
        if (m_product)
            m_state.fillFrom(*m_product);
        m_state.loading = false;
        build();
        emit ready();
    });
}

// Adds the cards from top to bottom, each filling its part of `f`; binding and checks come last,
// because they use those pointers.
void ProductFormScreen::build()
{
    m_frame = new FormFrame(QString(), false, 800);
    m_pages->addWidget(new ResponsiveLayout(
        m_frame, QStringLiteral("Products"),
        new CustomAppBar(m_product ? QStringLiteral("Edit Product") : QStringLiteral("New Product"), {}, false), nullptr));

    Fields f;
    addDetailsCard(f);
    addPricingCard(f);
    // Without this card f.opening stays null, which bindEntries and addChecks test for.
    if (!m_product)
        addStockCard(f);
    addSaveButton();
    bindEntries(f);
    addChecks(f);
    m_frame->setLoading(false);
    // The loading page is done with: only the form's title bar remains.
    QWidget* loadingPage = m_pages->widget(0);
    // The form is made current before the spinner page goes, so the stack need not choose a page
    // itself. removeWidget takes the page out without deleting it, hence the delete; the form then
    // has index 0.
    m_pages->setCurrentIndex(1);
    m_pages->removeWidget(loadingPage);
    delete loadingPage;
}

void ProductFormScreen::addDetailsCard(Fields& f)
{
    QVBoxLayout* col = nullptr;
    QFrame* details = CatalogueWidgets::formCard(QStringLiteral("Product Details"), &col);
    m_picture = new PictureBox;
    // The box must exist first, because showPicture uses m_picture without a test.
    showPicture();
    connect(m_picture, &QPushButton::clicked, this, &ProductFormScreen::pickImage);
    col->addWidget(m_picture, 0, Qt::AlignHCenter);

    f.name = m_frame->lineEdit(QStringLiteral("nameController"), QStringLiteral("Product/Item Name *"),
                               QStringLiteral("inventory_2"), m_state.name);
    col->addWidget(f.name);
    // Brand and category are not put in `f`: they are optional and have no check, and
    // wirePickBoxes stores their choice itself.
    FormField* brand = m_frame->pickBox(
        QStringLiteral("selectedBrand"), QStringLiteral("Brand"), QStringLiteral("Select Brand"), {},
        QStringLiteral("branding_watermark"));
    col->addWidget(brand);
    FormField* category = m_frame->pickBox(QStringLiteral("selectedCategory"), QStringLiteral("Category"),
                                           QStringLiteral("Uncategorized"), {}, QStringLiteral("category"));
    f.type = m_frame->comboBox(QStringLiteral("selectedType"), QStringLiteral("Product Type *"), m_state.types,
                               m_state.type);
    col->addWidget(DocumentWidgets::pair(category, f.type, 1, 1, 16));
    f.hsn = m_frame->lineEdit(QStringLiteral("hsnCodeController"), QStringLiteral("HSN / SAC Code"),
                              QStringLiteral("qr_code"), m_state.hsnCode);
    f.unit = m_frame->comboBox(QStringLiteral("selectedUnit"), QStringLiteral("Unit *"), m_state.units, m_state.unit);
    col->addWidget(DocumentWidgets::pair(f.hsn, f.unit, 2, 1, 16));
    m_frame->addWidget(details);
    wirePickBoxes(FormFrame::pickBoxOf(brand), FormFrame::pickBoxOf(category));
}

void ProductFormScreen::wirePickBoxes(PickBox* brandBox, PickBox* categoryBox)
{
    // The id decides, not the name: without an id the box keeps its placeholder.
    if (m_state.brand.id)
        brandBox->setValue(m_state.brand.name);
    if (m_state.category.id)
        categoryBox->setValue(m_state.category.name);
    connect(brandBox, &QPushButton::clicked, this, [this, brandBox] {
        openSearchableDropdown(
            m_state.brands,
            [this, brandBox](const QVariant& id, const QString& text) {
                // The state gets the id that is saved, the box only the text, so both have to be
                // set together.
                m_state.brand = ProductFormScreenState::choiceOf(id, text);
                brandBox->setValue(text);
            },
            QStringLiteral("Select Brand"));
    });
    connect(categoryBox, &QPushButton::clicked, this, [this, categoryBox] {
        openSearchableDropdown(
            m_state.categories,
            [this, categoryBox](const QVariant& id, const QString& text) {
                m_state.category = ProductFormScreenState::choiceOf(id, text);
                categoryBox->setValue(text);
            },
            QStringLiteral("Select Category"));
    });
}

// Prices, rates and stock are free numbers, read leniently on save within their bounds.
FormField* ProductFormScreen::numberField(const QString& objectName, const QString& label, const QString& icon,
                                          const QString& text)
{
    FormField* f = m_frame->lineEdit(objectName, label, icon, text);
    // The hint only suggests a keyboard to the input method; it does not stop letters, so the
    // checks still have to judge the text.
    f->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return f;
}

void ProductFormScreen::addPricingCard(Fields& f)
{
    QVBoxLayout* priceCol = nullptr;
    QFrame* pricing = CatalogueWidgets::formCard(QStringLiteral("Pricing & Taxes"), &priceCol);
    f.purchase = numberField(QStringLiteral("purchasePriceController"), QStringLiteral("Purchase Price (₹)"),
                             QStringLiteral("shopping_cart"), m_state.purchasePrice);
    f.sale = numberField(QStringLiteral("salePriceController"), QStringLiteral("Sale Price (₹)"), QStringLiteral("sell"),
                         m_state.salePrice);
    f.wholesale = numberField(QStringLiteral("wholesalePriceController"), QStringLiteral("Wholesale Price (₹)"),
                              QStringLiteral("storefront"), m_state.wholesalePrice);
    f.mrp = numberField(QStringLiteral("mrpController"), QStringLiteral("MRP (₹)"), QStringLiteral("price_check"),
                        m_state.mrp);
    f.gst = numberField(QStringLiteral("gstRateController"), QStringLiteral("GST Rate (%)"), QStringLiteral("percent"),
                        m_state.gstRate);
    f.commission = numberField(QStringLiteral("commissionRateController"), QStringLiteral("Commission Rate (%)"),
                               QStringLiteral("handshake"), m_state.commissionRate);
    priceCol->addWidget(f.purchase);
    priceCol->addWidget(DocumentWidgets::pair(f.sale, f.wholesale, 1, 1, 16));
    priceCol->addWidget(DocumentWidgets::pair(f.mrp, f.gst, 1, 1, 16));
    priceCol->addWidget(f.commission);
    m_frame->addWidget(pricing);
}

void ProductFormScreen::addStockCard(Fields& f)
{
    QVBoxLayout* stockCol = nullptr;
    QFrame* stock = CatalogueWidgets::formCard(QStringLiteral("Initial Inventory"), &stockCol);
    f.opening = numberField(QStringLiteral("openingStockController"), QStringLiteral("Opening Stock Quantity"),
                            QStringLiteral("inventory"), m_state.openingStock);
    stockCol->addWidget(f.opening);
    m_frame->addWidget(stock);
}

void ProductFormScreen::addSaveButton()
{
    QPushButton* save = m_frame->saveButton(QStringLiteral("SAVE PRODUCT"), [this] { saveProduct(); }, 200, 56);
    // Minimum 0 and maximum QWIDGETSIZE_MAX lift any width limit set on the button, so that the
    // Expanding policy can stretch it across the form.
    save->setMinimumWidth(0);
    save->setMaximumWidth(QWIDGETSIZE_MAX);
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_frame->addWidget(save);
    m_frame->column()->addStretch();
}

// The fields were created with the state's texts, so both sides agree before the first signal.
// After that an edit replaces the entry: changing the GST field to 12 sets gstRate to "12".
void ProductFormScreen::bindEntries(const Fields& f)
{
    // The pointer to member names the entry to write, so one piece of code serves the line edits;
    // the inner lambda copies it, since it outlives this call.
    auto bind = [this](FormField* field, QString ProductFormScreenState::*entry) {
        connect(field->lineEdit(), &QLineEdit::textChanged, this, [this, entry](const QString& t) { m_state.*entry = t; });
    };
    bind(f.name, &ProductFormScreenState::name);
    bind(f.hsn, &ProductFormScreenState::hsnCode);
    bind(f.purchase, &ProductFormScreenState::purchasePrice);
    bind(f.sale, &ProductFormScreenState::salePrice);
    bind(f.wholesale, &ProductFormScreenState::wholesalePrice);
    bind(f.mrp, &ProductFormScreenState::mrp);
    bind(f.gst, &ProductFormScreenState::gstRate);
    bind(f.commission, &ProductFormScreenState::commissionRate);
    if (f.opening)
        bind(f.opening, &ProductFormScreenState::openingStock);
    // activated comes only when the user picks an item, so filling the box by code does not set a
    // type. The index is looked up in m_state.types, whose order must stay as it was when the box
    // was filled; -1 is skipped.
    connect(f.type->comboBox(), &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < m_state.types.size())
            m_state.type = m_state.types.at(i);
    });
    connect(f.unit->comboBox(), &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < m_state.units.size())
            m_state.unit = m_state.units.at(i);
    });
}

void ProductFormScreen::addChecks(const Fields& f)
{
    // The checks read the state when they run, not when they are added, so they see the latest
    // entries.
    m_frame->addCheck(f.name, [this] { return m_state.nameError(); });
    m_frame->addCheck(f.type, [this] { return m_state.typeError(); });
    m_frame->addCheck(f.unit, [this] { return m_state.unitError(); });
    // Prices and rates, then the opening stock, within their bounds.
    const std::pair<FormField*, QString ProductFormScreenState::*> rates[] = {
        {f.purchase, &ProductFormScreenState::purchasePrice}, {f.sale, &ProductFormScreenState::salePrice},
        {f.wholesale, &ProductFormScreenState::wholesalePrice}, {f.mrp, &ProductFormScreenState::mrp},
        {f.gst, &ProductFormScreenState::gstRate}, {f.commission, &ProductFormScreenState::commissionRate}};
    for (const auto& [field, entry] : rates)
        m_frame->addCheck(field, [this, entry] { return Bounds::rateText(m_state.*entry); });
    if (f.opening)
        m_frame->addCheck(f.opening, [this] { return Bounds::quantityText(m_state.openingStock); });
}

void ProductFormScreen::openSearchableDropdown(const Rows& rows,
                                               std::function<void(const QVariant&, const QString&)> onSelected,
                                               const QString& title)
{
    m_frame->openPicker(title, rows, std::move(onSelected));
}

void ProductFormScreen::pickImage()
{
    ImagePicker::pickImage(
        this,
        [this](const std::optional<QString>& path) {
            if (!path)
                return; // cancelled: keep the current picture
            m_state.pickedPicture = *path;
            m_state.storedPicture.reset();
            // m_picture is null until build has run; a picture picked before that appears when
            // addDetailsCard calls showPicture.
            if (m_picture)
                showPicture();
        },
        70);
}

void ProductFormScreen::showPicture()
{
    m_picture->setPicture(m_state.shownPicture());
    // The picture to save is part of what the clerk chose: leaving after a pick asks first.
    TypedEntries::setChosen(m_picture, m_state.picture());
}

void ProductFormScreen::saveProduct()
{
    // m_frame is null until build has run, so a call during loading does nothing. beginSave comes
    // after validation, so a rejected entry does not start a save.
    if (!m_frame || !m_frame->validate())
        return;
    if (!m_frame->beginSave())
        return;
    // The values are read here and copied into the task, so edits made while it runs on the
    // database thread cannot change what is saved.
    const ProductService::ProductEntries entries = m_state.entries();
    const qint64 tenant = Preferences::currentTenantId();
    const std::optional<qint64> editId =
        m_product ? idFromText(m_product->value(QStringLiteral("id"))) : std::optional<qint64>();
    const bool editing = m_product.has_value();
    const QString now = Format::isoTimestamp(Clock::now());
    auto saved = LocalDatabaseService::instance().run([entries, tenant, editId, editing, now](DatabaseHandle& db) {
        // An empty editId is also what a new product passes, so an edited row whose id does not
        // read as a number has to stop here instead of reaching the service as a new product.
        // Throwing inside the task, not before it, means that beginSave is still followed by
        // finishSave.
        if (editing && !editId)
            throw DatabaseError(QStringLiteral("The product has no id"));
        return ProductService::saveProduct(db, entries, tenant, editId, now);
    });
    m_frame->finishSave(saved, QStringLiteral("Product saved successfully!"),
                        QStringLiteral("Offline Save Product Error: "));
}

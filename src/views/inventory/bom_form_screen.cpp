/*
 * Creates or edits a bill of materials: a finished good, a labour cost and a changeable list of
 * raw material lines. BomFormScreenState holds what will be saved. The fixed fields write into it
 * through signals, while the line rows are thrown away and rebuilt from it by showLines whenever a
 * line is added, removed or given a product. On saving, the state becomes a BomEntry, the typed
 * figures are judged first and then the entry as a whole, and the outcome goes to the frame with
 * the database job.
 */
#include "views/inventory/bom_form_screen.h"

#include "services/bounds.h"
#include "services/async.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/inventory/product_list_loader.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"
#include "widgets/searchable_list_modal.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Without a bill the form starts with one added line. With one, the lines come from its "items"
// list, and an empty list leaves the form without lines.
void BomFormScreenState::initializeForm(const std::optional<Row>& bom)
{
    if (!bom) {
        addItemRow();
        return;
    }
    const QVariant n = bom->value(QStringLiteral("name"));
    name = n.isNull() ? QString() : n.toString();
    const QVariant labour = bom->value(QStringLiteral("estimated_labour_cost"));
    labourCost = labour.isNull() || !labour.isValid() ? QStringLiteral("0.00") : Format::plain(labour);
    const QVariant pid = bom->value(QStringLiteral("product_id"));
    // The fallback of -1 makes an unreadable id fail the test, so productId stays empty instead of
    // pointing at some product.
    if (!pid.isNull() && Format::readInt(pid, -1) >= 0)
        productId = Format::readInt(pid, 0);
    const QVariant fg = bom->value(QStringLiteral("finished_good_name"));
    // No name is kept as no value, not as empty text, so the pick box is told that nothing is
    // chosen.
    productName = fg.isNull() ? std::nullopt : std::optional(fg.toString());
    const QVariant a = bom->value(QStringLiteral("is_active"));
    // The flag may arrive as a bool or in another type. Outside bool only the text "1" is active,
    // so a number 1 counts, while null or the text "true" does not.
    active = a.typeId() == QMetaType::Bool ? a.toBool() : (!a.isNull() && a.toString() == QLatin1String("1"));
    for (const QVariant& v : bom->value(QStringLiteral("items")).toList()) {
        const Row item = v.toMap();
        Line line;
        // Lines loaded from a bill always get an id, and removeItemRow relies on that to tell them
        // from lines without one.
        line.id = Format::readInt(item.value(QStringLiteral("id")), 0);
        const QVariant raw = item.value(QStringLiteral("raw_material_product_id"));
        if (!raw.isNull())
            line.productId = Format::readInt(raw, 0);
        const QVariant pn = item.value(QStringLiteral("product_name"));
        line.productName = pn.isNull() ? QStringLiteral("Unknown Material") : pn.toString();
        const QVariant q = item.value(QStringLiteral("quantity_required"));
        line.quantity = q.isNull() ? QString() : Format::plain(q);
        lines.append(line);
    }
}

// A line with an id is noted in removedIds before it goes, so that the saved entry can name it; a
// line without one just disappears. With ids 7, none and 9, removing index 0 records 7, and
// removing index 0 again records nothing. An index out of range is ignored.
void BomFormScreenState::removeItemRow(int index)
{
    if (index < 0 || index >= lines.size())
        return;
    if (lines[index].id)
        removedIds.append(*lines[index].id);
    lines.removeAt(index);
}

// Gathers the labour cost first and then the quantities from top to bottom, each paired with its
// own check. The quantity edits are created in showLines without a frame check, so this is where
// their text is judged. An empty result means no problem.
QString BomFormScreenState::typedFiguresProblem() const
{
    QList<QPair<QString, FormFrame::FigureCheck>> figures{{labourCost, &Bounds::amountText}};
    for (const Line& l : lines)
        figures.append({l.quantity, &Bounds::quantityText});
    return figuresProblem(figures);
}

// The id is set only when a bill was passed in, which is how the entry tells an edit from a new
// bill. Nothing is filtered here: a line without a product or quantity is passed on as it stands,
// so judging the entry is left to the caller.
Manufacturing::BomEntry BomFormScreenState::entry(const std::optional<Row>& bom) const
{
    Manufacturing::BomEntry e;
    if (bom)
        e.id = Format::readInt(bom->value(QStringLiteral("id")), 0);
    e.name = name;
    e.productId = productId;
    e.labourCost = Bounds::typed(labourCost);
    e.active = active;
    for (const Line& l : lines)
        e.lines.append(Manufacturing::BomLine{l.id, l.productId, Bounds::typed(l.quantity)});
    e.removedLineIds = removedIds;
    return e;
}

BomFormScreen::BomFormScreen(std::optional<Row> bom, QWidget* parent) : QWidget(parent), m_bom(std::move(bom))
{
    setObjectName(QStringLiteral("bomFormScreen"));
    // The state is filled before any widget exists because the fields below take their starting
    // text from it. It reads m_bom, since the parameter has been moved from.
    m_state.initializeForm(m_bom);
    const bool editing = m_bom.has_value();
    m_frame = new FormFrame(QString(), false, 800);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(
        m_frame, QStringLiteral("Bill of Materials (BOM)"),
        new CustomAppBar(editing ? QStringLiteral("Edit Bill of Materials") : QStringLiteral("Create BOM"), {}, true),
        nullptr, this));

    QVBoxLayout* col = nullptr;
    QFrame* info = CatalogueWidgets::formCard(QStringLiteral("BOM Information"), &col);
    FormField* name = m_frame->lineEdit(QStringLiteral("nameController"),
                                        QStringLiteral("BOM Name / Formula Name (e.g., Atta 50kg Batch)"),
                                        QStringLiteral("description"), m_state.name);
    col->addWidget(name);
    m_finishedGood = m_frame->pickBox(QStringLiteral("finishedGood"), QStringLiteral("Finished Good"),
                                      QStringLiteral("Select Finished Good..."), [this] { openProductSearch(std::nullopt); },
                                      QStringLiteral("inventory_2"));
    FormFrame::pickBoxOf(m_finishedGood)->setValue(m_state.productName);
    col->addWidget(m_finishedGood);
    FormField* labour = m_frame->lineEdit(QStringLiteral("labourCostController"), QStringLiteral("Est. Labour/Overhead (₹)"),
                                          QStringLiteral("currency_rupee"), m_state.labourCost);
    labour->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* active = new QCheckBox(QStringLiteral("Active BOM"));
    active->setObjectName(QStringLiteral("isActive"));
    active->setProperty("role", QStringLiteral("switch"));
    active->setChecked(m_state.active);
    auto* line = new QWidget;
    auto* lineLay = new QHBoxLayout(line);
    lineLay->setContentsMargins(0, 0, 0, 0);
    lineLay->setSpacing(16);
    lineLay->addWidget(labour, 2, Qt::AlignTop);
    lineLay->addWidget(active, 1, Qt::AlignVCenter);
    col->addWidget(line);
    m_frame->addWidget(info);

    QVBoxLayout* rawCol = nullptr;
    QFrame* raw = CatalogueWidgets::formCard(QStringLiteral("Raw Materials"), &rawCol);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), Brand::green, 18), QStringLiteral("Add Item"));
    add->setObjectName(QStringLiteral("addItem"));
    add->setProperty("variant", QStringLiteral("text"));
    auto* addLine = new QHBoxLayout;
    addLine->addStretch();
    addLine->addWidget(add);
    rawCol->addLayout(addLine);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(8);
    rawCol->addLayout(m_lines);
    m_frame->addWidget(raw);
    // The first call has to wait until m_lines exists, as showLines empties and refills that
    // layout.
    showLines();

    // Connected after the starting values are set, so filling the form does not echo back into the
    // state.
    connect(name->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.name = t; });
    connect(labour->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.labourCost = t; });
    connect(active, &QCheckBox::toggled, this, [this](bool on) { m_state.active = on; });
    // Rows are named by index, so the new one is found under the last number: with three lines it
    // is "rawMaterial2". The rows just replaced had lower numbers only, so the lookup cannot hit
    // one still waiting for deletion.
    connect(add, &QPushButton::clicked, this, [this] {
        addItemRow();
        KeyboardNav::focusAdded(findChild<PickBox*>(QStringLiteral("rawMaterial%1").arg(m_state.lines.size() - 1)));
    });
    m_frame->addCheck(name, [this] { return m_state.name.isEmpty() ? QStringLiteral("Required") : QString(); });
    m_frame->addButtonRight(m_frame->saveButton(editing ? QStringLiteral("UPDATE BOM") : QStringLiteral("SAVE BOM"),
                                                [this] { saveBom(); }, 250, 48));
    m_frame->column()->addStretch();
    fetchDependencies();
}

// Rebuilds the rows from m_state.lines. Old widgets go through deleteLater because this can run
// inside the click of a remove button in one of those rows, and deleting it at once would destroy
// the sender during its own signal. The layout item belongs to the caller after takeAt, so it is
// deleted here.
void BomFormScreen::showLines()
{
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_state.lines.size(); ++i) {
        const BomFormScreenState::Line& l = m_state.lines[i];
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("bomLine%1").arg(i));
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        // The same pick box as the finished good, so a line reads as a field to fill.
        const QString placeholder = QStringLiteral("Select Raw Material");
        auto* product = new PickBox(placeholder, QStringLiteral("inventory_2"));
        product->setObjectName(QStringLiteral("rawMaterial%1").arg(i));
        // A product name equal to the placeholder counts as no choice, so the box shows as
        // unfilled. "Unknown Material" from a loaded bill differs from it and is shown as a value.
        product->setValue(l.productName == placeholder ? std::nullopt : std::optional(l.productName));
        h->addWidget(product, 3);
        auto* qty = new QLineEdit(l.quantity);
        qty->setObjectName(QStringLiteral("qtyController%1").arg(i));
        qty->setPlaceholderText(QStringLiteral("Qty"));
        qty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        qty->setMinimumHeight(product->sizeHint().height());
        h->addWidget(qty, 1);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeItem%1").arg(i));
        remove->setIcon(Icons::icon(QStringLiteral("delete"), Brand::red, 20));
        remove->setToolTip(QStringLiteral("Remove"));
        h->addWidget(remove);
        m_lines->addWidget(box);
        connect(product, &QPushButton::clicked, this, [this, i] { openProductSearch(i); });
        // Typing changes the state in place without a rebuild, which would replace the edit under
        // the cursor. The bound check covers an index that lies past the end of a shortened list.
        connect(qty, &QLineEdit::textChanged, this, [this, i](const QString& t) {
            if (i < m_state.lines.size())
                m_state.lines[i].quantity = t;
        });
        connect(remove, &QToolButton::clicked, this, [this, i] { removeItemRow(i); });
    }
}

// The list is kept in m_products, apart from the form state, and serves both the finished good and
// the raw materials.
void BomFormScreen::fetchDependencies()
{
    ProductListLoader::load(m_frame, ProductListLoader::Source::Catalogue, QStringLiteral("Error fetching products: "),
                            [this](Rows products) { m_products = std::move(products); });
}

// The state must change first, because showLines draws only what the state holds.
void BomFormScreen::addItemRow()
{
    m_state.addItemRow();
    showLines();
}

void BomFormScreen::removeItemRow(int index)
{
    m_state.removeItemRow(index);
    showLines();
}

// No index means the finished good is being chosen; a number means that raw material line. While
// the product list is empty, a notice appears instead of a blank dialog.
void BomFormScreen::openProductSearch(std::optional<int> itemIndex)
{
    if (m_products.isEmpty()) {
        Notice::error(this, QStringLiteral("No products available. Please wait or check your connection."));
        return;
    }
    SearchableListModal::Options o;
    o.title = itemIndex ? QStringLiteral("Select Raw Material") : QStringLiteral("Select Finished Good");
    o.items = m_products;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.searchKeys = {QStringLiteral("name")};
    o.searchHint = QStringLiteral("Search...");
    o.subtitleBuilder = [](const Row& r) -> std::optional<QString> {
        const QVariant unit = r.value(QStringLiteral("unit"));
        return QStringLiteral("Unit: ") + (unit.isNull() ? QStringLiteral("N/A") : unit.toString());
    };
    o.onSelected = [this, itemIndex](const QVariant& id, const QString& text, const Row&) {
        if (!itemIndex) {
            m_state.productId = Format::readInt(id, 0);
            m_state.productName = text;
            FormFrame::pickBoxOf(m_finishedGood)->setValue(text);
            return;
        }
        // The index was captured when the dialog opened, so it is checked again when the pick
        // arrives, and a pick for a line past the end is dropped.
        if (*itemIndex >= m_state.lines.size())
            return;
        m_state.lines[*itemIndex].productId = Format::readInt(id, 0);
        m_state.lines[*itemIndex].productName = text;
        // The finished good has a kept field to update directly, but line boxes have no member, so
        // the rows are rebuilt to show the new name.
        showLines();
    };
    SearchableListModal::show(this, o);
}

// The name check runs first and ends the call if it fails. The typed figures are then judged as
// text, and checkBom sees the converted entry only if they pass, so a badly typed number is
// reported before a problem with the bill itself. The job captures entry and tenant by value and
// does not depend on the form's later state.
void BomFormScreen::saveBom()
{
    if (!m_frame->validate())
        return;
    const Manufacturing::BomEntry entry = m_state.entry(m_bom);
    QString problem = m_state.typedFiguresProblem();
    if (problem.isEmpty())
        problem = Manufacturing::checkBom(entry);
    const qint64 tenant = Preferences::currentTenantId();
    m_frame->saveUnlessRefused(
        problem,
        [entry, tenant](DatabaseHandle& db) { return Manufacturing::saveBom(db, entry, tenant); },
        QStringLiteral("BOM Saved Successfully!"));
}

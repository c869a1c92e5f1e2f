#include "views/sales/order_form_screen.h"

#include "app/theme.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "widgets/document_pages.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
const QString route = QStringLiteral("Sales / Purchase Orders"); // the drawer item it highlights

std::optional<qint64> idOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = Format::plain(v).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool absent(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

std::optional<Row> rowWithId(const Rows& rows, qint64 id)
{
    for (const Row& r : rows) {
        if (idOf(r.value(QStringLiteral("id"))) == id)
            return r;
    }
    return std::nullopt;
}

} // namespace

// ---- state

OrderFormScreenState::OrderFormScreenState() : date(Clock::now().date()) {}

OrderFormScreenState::Loaded OrderFormScreenState::load(DatabaseHandle& db, std::optional<qint64> orderId)
{
    Loaded l;
    try {
        l.accounts = OrderService::loadParties(db);
        l.products = OrderService::loadProducts(db);
        if (orderId)
            l.order = OrderService::loadOrder(db, *orderId);
    } catch (const std::exception& e) {
        l.error = QString::fromUtf8(e.what());
    }
    return l;
}

const QList<QPair<QString, QString>>& OrderFormScreenState::orderTypes()
{
    static const QList<QPair<QString, QString>> types{{QStringLiteral("Sale"), QStringLiteral("Sales Order")},
                                                      {QStringLiteral("Purchase"), QStringLiteral("Purchase Order")}};
    return types;
}

const QStringList& OrderFormScreenState::statuses()
{
    static const QStringList list{QStringLiteral("Pending"), QStringLiteral("Completed"), QStringLiteral("Cancelled")};
    return list;
}

void OrderFormScreenState::apply(const Loaded& loaded, bool editing)
{
    accounts = loaded.accounts;
    products = loaded.products;
    if (!editing) {
        addItemRow();
    } else if (loaded.order) {
        const Row& h = loaded.order->header;
        selectedAccountId = idOf(h.value(QStringLiteral("account_id")));
        selectedAccountName.reset();
        if (selectedAccountId) {
            if (const auto party = rowWithId(accounts, *selectedAccountId);
                party && !absent(party->value(QStringLiteral("name"))))
                selectedAccountName = party->value(QStringLiteral("name")).toString();
        }
        orderType = absent(h.value(QStringLiteral("type"))) ? QStringLiteral("Sale") : h.value(QStringLiteral("type")).toString();
        status = absent(h.value(QStringLiteral("status"))) ? QStringLiteral("Pending")
                                                            : h.value(QStringLiteral("status")).toString();
        orderNo = h.value(QStringLiteral("order_no")).toString();
        notes = h.value(QStringLiteral("notes")).toString();
        const QVariant stored = h.value(QStringLiteral("date"));
        if (!absent(stored)) {
            const QDate d = QDate::fromString(stored.toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
            date = d.isValid() ? d : Clock::now().date();
        }
        items.clear();
        for (const Row& line : loaded.order->lines) {
            DocumentItemRow row;
            row.productId = idOf(line.value(QStringLiteral("product_id")));
            const auto product = row.productId ? rowWithId(products, *row.productId) : std::nullopt;
            if (product) {
                row.productName = product->value(QStringLiteral("name")).toString();
                row.unit = product->value(QStringLiteral("unit")).toString();
                row.fullProduct = *product;
            } else {
                row.productName = QStringLiteral("Unknown Product");
                row.unit = QString();
            }
            row.qty = Format::plain(line.value(QStringLiteral("quantity")));
            row.rate = Format::plain(line.value(QStringLiteral("rate")));
            items.append(row);
        }
        calculateTotal();
    }
    isLoading = false;
}

void OrderFormScreenState::addItemRow()
{
    items.append(DocumentItemRow{});
    calculateTotal();
}

void OrderFormScreenState::removeItemRow(int index)
{
    if (index >= 0 && index < items.size())
        items.removeAt(index);
    calculateTotal();
}

void OrderFormScreenState::calculateTotal()
{
    double sum = 0;
    for (const DocumentItemRow& row : std::as_const(items))
        sum += row.quantity() * row.rateValue();
    total = sum;
}

void OrderFormScreenState::chooseParty(const QVariant& id, const QString& name)
{
    selectedAccountId = idOf(id);
    selectedAccountName = name;
}

void OrderFormScreenState::chooseProduct(int index, const QVariant& id, const QString& name, const Row& product)
{
    if (index < 0 || index >= items.size())
        return;
    DocumentItemRow& row = items[index];
    row.productId = idOf(id);
    row.productName = name;
    row.brandName.reset();
    const QVariant unit = product.value(QStringLiteral("unit"));
    row.unit = absent(unit) ? std::nullopt : std::optional<QString>(unit.toString());
    row.fullProduct = product;
    const QVariant price = product.value(priceKey());
    if (!absent(price)) {
        bool ok = false;
        const double value = Format::plain(price).trimmed().toDouble(&ok);
        if (ok && value > 0)
            row.rate = QString::number(value, 'f', 2);
        else if (const QString text = Format::plain(price).trimmed(); !text.isEmpty())
            row.rate = text;
    }
    calculateTotal();
}

void OrderFormScreenState::typeQty(int index, const QString& text)
{
    if (index >= 0 && index < items.size())
        items[index].qty = text;
    calculateTotal();
}

void OrderFormScreenState::typeRate(int index, const QString& text)
{
    if (index >= 0 && index < items.size())
        items[index].rate = text;
    calculateTotal();
}

QString OrderFormScreenState::priceKey() const
{
    return orderType == QLatin1String("Sale") ? QStringLiteral("sale_price") : QStringLiteral("purchase_price");
}

QString OrderFormScreenState::validationMessage() const
{
    return OrderService::checkOrder(entry(std::nullopt));
}

OrderService::OrderEntry OrderFormScreenState::entry(std::optional<qint64> orderId) const
{
    OrderService::OrderEntry e;
    e.orderId = orderId;
    e.accountId = selectedAccountId ? QVariant(*selectedAccountId) : QVariant();
    e.type = orderType;
    e.status = status;
    e.date = date;
    e.orderNo = orderNo;
    e.notes = notes;
    for (const DocumentItemRow& row : items) {
        e.items.append(OrderService::OrderItem{row.productId ? QVariant(*row.productId) : QVariant(), row.quantity(),
                                               row.rateValue()});
    }
    return e;
}

// ---- screen

OrderFormScreen::OrderFormScreen(std::optional<qint64> orderId, QWidget* parent) : QWidget(parent), m_orderId(orderId)
{
    setObjectName(QStringLiteral("orderFormScreen"));
    m_pages = new DocumentPages(this, route);
    initForm();
}

void OrderFormScreen::initForm()
{
    const std::optional<qint64> orderId = m_orderId;
    m_pages->load(
        [orderId](DatabaseHandle& db) { return OrderFormScreenState::load(db, orderId); },
        QStringLiteral("Error loading offline form data: "), [this](const OrderFormScreenState::Loaded& l) {
            m_state.apply(l, m_orderId.has_value());
            build();
            emit ready();
        });
}

void OrderFormScreen::build()
{
    QVBoxLayout* col = m_pages->beginForm(QStringLiteral("orderFormScroll"));

    QVBoxLayout* cc = nullptr;
    QFrame* details = DocumentWidgets::card({}, &cc);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("orderType"));
    m_type->setMinimumHeight(40);
    for (const auto& [value, shown] : OrderFormScreenState::orderTypes())
        m_type->addItem(shown, value);
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setMinimumHeight(40);
    m_status->addItems(OrderFormScreenState::statuses());
    cc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Order Type"), m_type),
                                        new FormField(QStringLiteral("Status"), m_status)));
    m_party = new PickBox(QStringLiteral("Select Party *"), QStringLiteral("person"));
    m_party->setObjectName(QStringLiteral("selectedAccountId"));
    cc->addWidget(m_party);
    m_orderNo = new QLineEdit(m_state.orderNo);
    m_orderNo->setObjectName(QStringLiteral("orderNoController"));
    m_orderNo->setMinimumHeight(40);
    m_orderNo->setPlaceholderText(QStringLiteral("Order No (Auto)"));
    m_date = new DateField(m_state.date);
    cc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Order No (Auto)"), m_orderNo),
                                        new FormField(QStringLiteral("Date"), m_date)));
    m_notes = new QPlainTextEdit(m_state.notes);
    m_notes->setObjectName(QStringLiteral("notesController"));
    m_notes->setFixedHeight(64);
    m_notes->setPlaceholderText(QStringLiteral("Terms / Notes"));
    cc->addWidget(new FormField(QStringLiteral("Terms / Notes"), m_notes));
    col->addWidget(details);

    col->addWidget(DocumentWidgets::heading(QStringLiteral("Order Items")));
    m_items = new ItemRowsEditor;
    m_items->setRateWord(QStringLiteral("Est. Rate"));
    col->addWidget(m_items);

    m_footer = new TotalsFooter(QStringLiteral("SAVE ORDER"));
    m_footer->showTotalOnly(QStringLiteral("Est. Value Total"));
    m_pages->endForm(m_footer, m_orderId ? QStringLiteral("Edit Order") : QStringLiteral("New Order"));

    connect(m_type, &QComboBox::activated, this, [this](int i) { m_state.orderType = m_type->itemData(i).toString(); });
    connect(m_status, &QComboBox::activated, this, [this](int i) { m_state.status = m_status->itemText(i); });
    connect(m_party, &QPushButton::clicked, this, [this] {
        openSearchableDropdown(
            m_state.accounts,
            [this](const QVariant& id, const QString& name, const Row&) {
                m_state.chooseParty(id, name);
                render();
            },
            QStringLiteral("Select Party"));
    });
    connect(m_orderNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.orderNo = t; });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_state.notes = m_notes->toPlainText(); });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.date = d; });
    connectItemRows(m_items, this, m_state, [this] { render(); }, [this] { renderTotal(); });
    connect(m_items, &ItemRowsEditor::productTapped, this, [this](int i) {
        openSearchableDropdown(
            m_state.products,
            [this, i](const QVariant& id, const QString& name, const Row& row) {
                m_state.chooseProduct(i, id, name, row);
                render();
            },
            QStringLiteral("Select Product"), m_state.priceKey());
    });
    connect(m_footer, &TotalsFooter::saveClicked, this, &OrderFormScreen::saveOrder);

    m_items->setRows(m_state.items);
    render();
    m_pages->showForm();
}

void OrderFormScreen::render()
{
    m_party->setValue(m_state.selectedAccountName);
    const int type = m_type->findData(m_state.orderType);
    if (type >= 0)
        m_type->setCurrentIndex(type);
    const int status = m_status->findText(m_state.status);
    if (status >= 0)
        m_status->setCurrentIndex(status);
    m_items->refresh(m_state.items);
    renderTotal();
}

void OrderFormScreen::renderTotal()
{
    DocumentTotals t;
    t.subtotal = m_state.total;
    t.grandTotal = m_state.total;
    m_footer->setTotals(t, false);
}

void OrderFormScreen::openSearchableDropdown(const Rows& items,
                                             std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                             const QString& title, const std::optional<QString>& priceKey)
{
    SearchableListModal::Options o;
    o.title = title;
    o.items = items;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.onSelected = std::move(onSelected);
    o.priceKey = priceKey;
    o.searchHint = QStringLiteral("Search...");
    if (priceKey) {
        o.searchKeys = {QStringLiteral("name"), QStringLiteral("category_name"), QStringLiteral("brand_name")};
        o.subtitleBuilder = [](const Row& row) -> std::optional<QString> {
            QStringList parts;
            for (const char* key : {"brand_name", "category_name", "unit"}) {
                const QString t = SearchableListModal::textOf(row.value(QLatin1String(key)));
                if (!t.isEmpty())
                    parts.append(t);
            }
            return parts.join(QStringLiteral(" • "));
        };
    } else {
        o.searchKeys = {QStringLiteral("name"), QStringLiteral("phone")};
        o.subtitleBuilder = [](const Row& row) -> std::optional<QString> {
            const QString phone = SearchableListModal::textOf(row.value(QStringLiteral("phone")));
            return phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
        };
    }
    SearchableListModal::show(this, o);
}

void OrderFormScreen::selectDate()
{
    if (m_date)
        m_date->pick();
}

void OrderFormScreen::setSaving(bool saving)
{
    m_state.isSaving = saving;
    if (m_footer)
        m_footer->setSaving(saving);
}

void OrderFormScreen::saveOrder()
{
    if (m_state.isSaving || m_state.isLoading)
        return;
    const QString message = m_state.validationMessage();
    if (!message.isEmpty()) {
        m_pages->showRefusal(message);
        return;
    }
    setSaving(true);
    const OrderService::OrderEntry entry = m_state.entry(m_orderId);
    const qint64 tenantId = Preferences::currentTenantId();
    auto saved = LocalDatabaseService::instance().run(
        [entry, tenantId](DatabaseHandle& db) { return OrderService::saveOrder(db, entry, tenantId); });
    m_pages->finishSave(saved, QStringLiteral("Order Saved Successfully!"), [this] { setSaving(false); });
}

#include "views/sales/challan_form_screen.h"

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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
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

// The name of the row whose id reads as `id`, compared as text.
std::optional<QString> nameWithId(const Rows& rows, const QVariant& id)
{
    const QString wanted = Format::plain(id);
    for (const Row& r : rows) {
        if (Format::plain(r.value(QStringLiteral("id"))) == wanted)
            return r.value(QStringLiteral("name")).toString();
    }
    return std::nullopt;
}

QLineEdit* entry(const QString& name, const QString& text, const QString& hint)
{
    auto* e = new QLineEdit(text);
    e->setObjectName(name);
    e->setMinimumHeight(40);
    e->setPlaceholderText(hint);
    return e;
}
} // namespace

// ---- state

ChallanFormScreenState::ChallanFormScreenState() : date(Clock::now().date()) {}

ChallanFormScreenState::Loaded ChallanFormScreenState::load(DatabaseHandle& db, std::optional<qint64> challanId)
{
    Loaded l;
    try {
        l.accounts = ChallanService::loadParties(db);
        l.products = ChallanService::loadProducts(db);
        if (challanId)
            l.challan = ChallanService::loadChallan(db, *challanId);
    } catch (const std::exception& e) {
        l.error = QString::fromUtf8(e.what());
    }
    return l;
}

const QStringList& ChallanFormScreenState::statuses()
{
    static const QStringList list{QStringLiteral("Pending"), QStringLiteral("Delivered"), QStringLiteral("Cancelled")};
    return list;
}

void ChallanFormScreenState::apply(const Loaded& loaded, bool editing)
{
    accounts = loaded.accounts;
    products = loaded.products;
    if (!editing) {
        addItemRow();
    } else if (loaded.challan) {
        const Row& h = loaded.challan->header;
        const QVariant account = h.value(QStringLiteral("account_id"));
        selectedAccountId = idOf(account);
        selectedAccountName = nameWithId(accounts, account).value_or(QStringLiteral("Unknown Party"));
        status = absent(h.value(QStringLiteral("status"))) ? QStringLiteral("Pending")
                                                            : h.value(QStringLiteral("status")).toString();
        challanNo = ChallanService::formNumber(h);
        vehicleNo = h.value(QStringLiteral("vehicle_no")).toString();
        notes = h.value(QStringLiteral("notes")).toString();
        const QVariant stored = h.value(QStringLiteral("date"));
        if (!absent(stored)) {
            const QDate d = QDate::fromString(stored.toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
            date = d.isValid() ? d : Clock::now().date();
        }
        items.clear();
        lineIds.clear();
        for (const Row& line : loaded.challan->lines) {
            DocumentItemRow row;
            const QVariant product = line.value(QStringLiteral("product_id"));
            row.productId = idOf(product);
            row.productName = nameWithId(products, product).value_or(QStringLiteral("Unknown Product"));
            const QVariant qty = line.value(QStringLiteral("quantity"));
            const QVariant rate = line.value(QStringLiteral("rate"));
            row.qty = absent(qty) ? QStringLiteral("1") : Format::plain(qty);
            row.rate = absent(rate) ? QStringLiteral("0") : Format::plain(rate);
            items.append(row);
            lineIds.append(idOf(line.value(QStringLiteral("id"))));
        }
        calculateTotal();
    }
    isLoading = false;
}

void ChallanFormScreenState::addItemRow()
{
    items.append(DocumentItemRow{});
    lineIds.append(std::nullopt);
    calculateTotal();
}

void ChallanFormScreenState::removeItemRow(int index)
{
    if (index >= 0 && index < items.size()) {
        items.removeAt(index);
        lineIds.removeAt(index);
    }
    calculateTotal();
}

void ChallanFormScreenState::calculateTotal()
{
    double sum = 0;
    for (const DocumentItemRow& row : std::as_const(items))
        sum += row.quantity() * row.rateValue();
    total = sum;
}

void ChallanFormScreenState::chooseParty(const QVariant& id, const QString& name)
{
    selectedAccountId = idOf(id);
    selectedAccountName = name;
}

void ChallanFormScreenState::chooseProduct(int index, const QVariant& id, const QString& name)
{
    if (index < 0 || index >= items.size())
        return;
    items[index].productId = idOf(id);
    items[index].productName = name;
    calculateTotal();
}

void ChallanFormScreenState::typeQty(int index, const QString& text)
{
    if (index >= 0 && index < items.size())
        items[index].qty = text;
    calculateTotal();
}

void ChallanFormScreenState::typeRate(int index, const QString& text)
{
    if (index >= 0 && index < items.size())
        items[index].rate = text;
    calculateTotal();
}

QString ChallanFormScreenState::validationMessage() const
{
    return ChallanService::checkChallan(entry(std::nullopt));
}

ChallanService::ChallanEntry ChallanFormScreenState::entry(std::optional<qint64> challanId) const
{
    ChallanService::ChallanEntry e;
    e.challanId = challanId;
    e.accountId = selectedAccountId ? QVariant(*selectedAccountId) : QVariant();
    e.status = status;
    e.date = date;
    e.challanNo = challanNo;
    e.vehicleNo = vehicleNo;
    e.notes = notes;
    for (int i = 0; i < items.size(); ++i) {
        const DocumentItemRow& row = items.at(i);
        e.lines.append(ChallanService::ChallanLine{lineIds.value(i), row.productId ? QVariant(*row.productId) : QVariant(),
                                                   row.quantity(), row.rateValue()});
    }
    return e;
}

// ---- screen

ChallanFormScreen::ChallanFormScreen(std::optional<qint64> challanId, QWidget* parent)
    : QWidget(parent), m_challanId(challanId)
{
    setObjectName(QStringLiteral("challanFormScreen"));
    // Without the side drawer: the title bar carries a back button.
    m_pages = new DocumentPages(this, std::nullopt);
    initForm();
}

void ChallanFormScreen::initForm()
{
    const std::optional<qint64> challanId = m_challanId;
    m_pages->load(
        [challanId](DatabaseHandle& db) { return ChallanFormScreenState::load(db, challanId); },
        QStringLiteral("Error loading local form data: "), [this](const ChallanFormScreenState::Loaded& l) {
            m_state.apply(l, m_challanId.has_value());
            build();
            emit ready();
        });
}

void ChallanFormScreen::build()
{
    QVBoxLayout* col = m_pages->beginForm(QStringLiteral("challanFormScroll"));

    QVBoxLayout* dc = nullptr;
    QFrame* details = DocumentWidgets::card(QStringLiteral("Challan Details"), &dc);
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setMinimumHeight(40);
    m_status->addItems(ChallanFormScreenState::statuses());
    m_date = new DateField(m_state.date);
    dc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Status"), m_status),
                                        new FormField(QStringLiteral("Date"), m_date), 1, 1));
    m_party = new PickBox(QStringLiteral("Select Party *"), QStringLiteral("business"));
    m_party->setObjectName(QStringLiteral("selectedAccountId"));
    m_challanNo = entry(QStringLiteral("challanNoController"), m_state.challanNo, QStringLiteral("Challan No."));
    dc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Party"), m_party),
                                        new FormField(QStringLiteral("Challan No."), m_challanNo), 2, 1));
    m_vehicleNo = entry(QStringLiteral("vehicleNoController"), m_state.vehicleNo, QStringLiteral("Vehicle No."));
    m_notes = entry(QStringLiteral("notesController"), m_state.notes, QStringLiteral("Notes / Remarks"));
    dc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Vehicle No."), m_vehicleNo),
                                        new FormField(QStringLiteral("Notes / Remarks"), m_notes), 1, 2));
    col->addWidget(details);

    QVBoxLayout* gc = nullptr;
    QFrame* goods = DocumentWidgets::card({}, &gc);
    m_items = new ItemRowsEditor;
    m_items->useLineLayout();
    auto* goodsHead = new QHBoxLayout;
    QLabel* goodsHeading = DocumentWidgets::heading(QStringLiteral("Goods Sent"));
    goodsHeading->setObjectName(QStringLiteral("cardHeading"));
    goodsHead->addWidget(goodsHeading, 1);
    goodsHead->addWidget(m_items->addItemButton());
    gc->addLayout(goodsHead);
    gc->addWidget(m_items);
    col->addWidget(goods);

    m_footer = new TotalsFooter(QStringLiteral("SAVE CHALLAN"));
    m_footer->setSaveColour(Brand::greenDark);
    m_footer->showTotalOnly(QStringLiteral("Estimated Value Total"));
    m_pages->endForm(m_footer,
                     m_challanId ? QStringLiteral("Edit Delivery Challan") : QStringLiteral("New Delivery Challan"));

    connect(m_status, &QComboBox::activated, this, [this](int i) { m_state.status = m_status->itemText(i); });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.date = d; });
    connect(m_party, &QPushButton::clicked, this, [this] {
        openSearchableDropdown(
            m_state.accounts,
            [this](const QVariant& id, const QString& name, const Row&) {
                m_state.chooseParty(id, name);
                render();
            },
            QStringLiteral("Select Party"));
    });
    connect(m_challanNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.challanNo = t; });
    connect(m_vehicleNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.vehicleNo = t; });
    connect(m_notes, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.notes = t; });
    connectItemRows(m_items, this, m_state, [this] { render(); }, [this] { renderTotal(); });
    connect(m_items, &ItemRowsEditor::productTapped, this, [this](int i) {
        openSearchableDropdown(
            m_state.products,
            [this, i](const QVariant& id, const QString& name, const Row&) {
                m_state.chooseProduct(i, id, name);
                render();
            },
            QStringLiteral("Select Product"));
    });
    connect(m_footer, &TotalsFooter::saveClicked, this, &ChallanFormScreen::saveChallan);

    m_items->setRows(m_state.items);
    render();
    m_pages->showForm();
}

void ChallanFormScreen::render()
{
    m_party->setValue(m_state.selectedAccountName);
    const int status = m_status->findText(m_state.status);
    if (status >= 0)
        m_status->setCurrentIndex(status);
    renderTotal(); // refreshes the lines too
}

void ChallanFormScreen::renderTotal()
{
    DocumentTotals t;
    t.subtotal = m_state.total;
    t.grandTotal = m_state.total;
    m_footer->setTotals(t, false);
    m_items->refresh(m_state.items); // the line amounts follow the typing
}

void ChallanFormScreen::openSearchableDropdown(const Rows& items,
                                               std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                               const QString& title)
{
    SearchableListModal::Options o;
    o.title = title;
    o.items = items;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.onSelected = std::move(onSelected);
    o.searchHint = QStringLiteral("Search...");
    o.searchKeys = {QStringLiteral("name"), QStringLiteral("phone")};
    SearchableListModal::show(this, o);
}

void ChallanFormScreen::selectDate()
{
    if (m_date)
        m_date->pick();
}

void ChallanFormScreen::setSaving(bool saving)
{
    m_state.isSaving = saving;
    if (m_footer)
        m_footer->setSaving(saving);
}

void ChallanFormScreen::saveChallan()
{
    if (m_state.isSaving || m_state.isLoading)
        return;
    const QString message = m_state.validationMessage();
    if (!message.isEmpty()) {
        m_pages->showRefusal(message);
        return;
    }
    setSaving(true);
    const ChallanService::ChallanEntry entry = m_state.entry(m_challanId);
    const qint64 tenantId = Preferences::currentTenantId();
    auto saved = LocalDatabaseService::instance().run(
        [entry, tenantId](DatabaseHandle& db) { return ChallanService::saveChallan(db, entry, tenantId); });
    m_pages->finishSave(saved, QStringLiteral("Challan Saved Successfully!"), [this] { setSaving(false); }, true);
}

/*
 * Turns a new or stored order into an editable form and back into an entry that can be saved. A
 * read fills a Loaded bundle, apply() copies it into the widget-free state, and build() and
 * render() put that state on screen. Edits flow the other way: signal handlers write into the
 * state, the totals are worked out from its rows, and saving takes a snapshot through entry(). The
 * state is therefore the one source for validation, totals and saving, and the widgets must exist
 * before render() touches them.
 */
#include "views/sales/order_form_screen.h"

#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "ui/theme.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Tells a missing column or database null from a stored value. A text that is present but empty
// does not count as absent, so a stored empty status stays empty instead of turning into
// "Pending".
bool absent(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}
} // namespace

// ---- state

OrderFormScreenState::OrderFormScreenState() : date(Clock::now().date()) {}

// Fills a separate bundle and leaves the form state alone, which lets the read run apart from the
// screen. Without an id the order is left unset.
OrderFormScreenState::Loaded OrderFormScreenState::load(DatabaseHandle& db, std::optional<qint64> orderId)
{
    return readLoaded<Loaded>([&](Loaded& l) {
        l.accounts = OrderService::loadParties(db);
        l.products = OrderService::loadProducts(db);
        if (orderId)
            l.order = OrderService::loadOrder(db, *orderId);
    });
}

const QList<QPair<QString, QString>>& OrderFormScreenState::orderTypes()
{
    // Built once on first use, so the returned reference stays valid. The first half of a pair is
    // what the state and the saved order hold, the second is what the combo box shows.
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
    takeLists(loaded.accounts, loaded.products, !editing);
    // An edit whose order was not found skips this block and keeps the defaults set at
    // construction.
    if (editing && loaded.order) {
        const Row& h = loaded.order->header;
        loadParty(h.value(QStringLiteral("account_id")));
        orderType = absent(h.value(QStringLiteral("type"))) ? QStringLiteral("Sale") : h.value(QStringLiteral("type")).toString();
        status = absent(h.value(QStringLiteral("status"))) ? QStringLiteral("Pending")
                                                            : h.value(QStringLiteral("status")).toString();
        orderNo = h.value(QStringLiteral("order_no")).toString();
        notes = h.value(QStringLiteral("notes")).toString();
        const QVariant stored = h.value(QStringLiteral("date"));
        if (!absent(stored)) {
            const QDate d = storedDate(stored);
            // An unreadable stored date becomes today. An absent one skips this step and leaves
            // the date from the constructor, which is also today.
            date = d.isValid() ? d : Clock::now().date();
        }
        StoredLineKeys keys;
        keys.blankQty = keys.blankRate = QString();
        keys.unit = keys.keepProduct = true;
        loadItems(loaded.order->lines, keys);
        // Has to follow loadItems(), because the totals are computed from the rows it puts in
        // place.
        calculateTotals();
    }
    isLoading = false;
}

void OrderFormScreenState::calculateTotals()
{
    // Recomputes from the rows as they stand instead of adjusting the old figures, so it can be
    // called again after a change to them without drifting.
    totals = documentTotals(items, {}, false);
}

// Overwrites what the row held for an earlier product. The brand is cleared and a missing unit
// becomes nullopt, so neither lingers from the previous pick.
void OrderFormScreenState::takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name,
                                       const Row& product)
{
    row.productId = Documents::idOf(id);
    row.productName = name;
    row.brandName.reset();
    const QVariant unit = product.value(QStringLiteral("unit"));
    row.unit = absent(unit) ? std::nullopt : std::optional<QString>(unit.toString());
    row.fullProduct = product;
    // The price column depends on the order type at the moment of picking. Without a usable price
    // there, the rate already in the row is kept.
    if (const auto rate = rateFromPrice(product.value(priceKey())))
        row.rate = *rate;
}

QString OrderFormScreenState::priceKey() const
{
    // Compares the stored value, not the shown text, and case matters: "Sale" gives sale_price,
    // while "Purchase" or another text gives purchase_price.
    return orderType == QLatin1String("Sale") ? QStringLiteral("sale_price") : QStringLiteral("purchase_price");
}

QString OrderFormScreenState::validationMessage() const
{
    // Checks the same entry that saving would build, except that the id is left out, so the check
    // cannot tell an edit from a new order.
    return OrderService::checkOrder(entry(std::nullopt));
}

// Copies the fields into a value that no longer depends on the form. No id marks a new order.
OrderService::OrderEntry OrderFormScreenState::entry(std::optional<qint64> orderId) const
{
    OrderService::OrderEntry e;
    e.orderId = orderId;
    e.accountId = partyId();
    e.type = orderType;
    e.status = status;
    e.date = date;
    e.orderNo = orderNo;
    e.notes = notes;
    e.items = entryItems<OrderService::OrderItem>();
    return e;
}

// ---- screen

OrderFormScreen::OrderFormScreen(std::optional<qint64> orderId, QWidget* parent)
    : DocumentFormScreen(QStringLiteral("orderFormScreen"), QStringLiteral("Sales / Purchase Orders"), m_state, parent),
      m_orderId(orderId)
{
    // The load starts in the body because m_state, as a member, is constructed after the base
    // class that receives a reference to it. The lambda copies the id and does not capture the
    // screen.
    loadForm(m_state, [orderId](DatabaseHandle& db) { return OrderFormScreenState::load(db, orderId); },
             QStringLiteral("Error loading offline form data: "), m_orderId.has_value());
}

// Creates the widgets from the current state, then connects them, so filling the initial texts
// does not fire the handlers. Widgets made without a parent are adopted by the layouts they are
// added to.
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

    // activated fires on a choice by the user and not on setCurrentIndex(), so render() can set
    // the combo boxes without writing back into the state. The item data carries the value, such
    // as "Sale" behind "Sales Order".
    connect(m_type, &QComboBox::activated, this, [this](int i) { m_state.orderType = m_type->itemData(i).toString(); });
    connect(m_status, &QComboBox::activated, this, [this](int i) { m_state.status = m_status->itemText(i); });
    pickPartyOn(m_party, QStringLiteral("Select Party"),
                [this](const QVariant& id, const QString& name) { m_state.chooseParty(id, name); });
    connect(m_orderNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.orderNo = t; });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_state.notes = m_notes->toPlainText(); });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.date = d; });
    // Passes a callable, not a fixed key, so that the key reflects the order type at the time of
    // the call.
    connectItems([this] { return std::optional<QString>(m_state.priceKey()); });
    connect(m_footer, &TotalsFooter::saveClicked, this, &OrderFormScreen::saveOrder);
    finishBuild();
}

void OrderFormScreen::render()
{
    m_party->setValue(m_state.selectedAccountName);
    // Type is looked up by its data and status by its text, matching how build() filled the two
    // boxes. A stored text outside the list gives -1: the box is left as it is and m_state keeps
    // the text.
    const int type = m_type->findData(m_state.orderType);
    if (type >= 0)
        m_type->setCurrentIndex(type);
    const int status = m_status->findText(m_state.status);
    if (status >= 0)
        m_status->setCurrentIndex(status);
    m_items->refresh(m_state.items);
    renderTotals();
}

void OrderFormScreen::renderTotals()
{
    m_footer->setTotals(m_state.totals, false);
}

void OrderFormScreen::stylePickList(SearchableListModal::Options& o) const
{
    o.searchHint = QStringLiteral("Search...");
    // A price key marks the product list. The party list has none and is searched by phone instead
    // of category and brand.
    if (o.priceKey) {
        o.searchKeys = {QStringLiteral("name"), QStringLiteral("category_name"), QStringLiteral("brand_name")};
        o.subtitleBuilder = &DocumentPick::productLine;
    } else {
        o.searchKeys = {QStringLiteral("name"), QStringLiteral("phone")};
        o.subtitleBuilder = &DocumentPick::phoneLine;
    }
}

void OrderFormScreen::saveOrder()
{
    // The entry is taken before the job is handed over and captured by value, so later typing
    // cannot change what is being saved.
    const OrderService::OrderEntry entry = m_state.entry(m_orderId);
    saveWith([entry](DatabaseHandle& db, qint64 tenantId) { return OrderService::saveOrder(db, entry, tenantId); },
             QStringLiteral("Order Saved Successfully!"));
}

/*
 * Runs the delivery challan form, with a state class for values and rules and a screen class for
 * widgets. load() reads the lists and the stored challan, and apply() puts them into the state,
 * which has to happen before build() because several fields take their first value from it. From
 * then on the widgets' signals write edits into the state and render() shows it. Saving and
 * validation both go through entry(), so they see the same values.
 */
#include "views/sales/challan_form_screen.h"

#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "ui/theme.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The text is set in the constructor, before build() connects textChanged, so showing a stored
// value does not write to the state. The field has no parent yet; it gets one when it is laid out
// in the form.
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
    // The challan is read just for an edit, and after the two lists in which its party and
    // products are looked up.
    return readLoaded<Loaded>([&](Loaded& l) {
        l.accounts = ChallanService::loadParties(db);
        l.products = ChallanService::loadProducts(db);
        if (challanId)
            l.challan = ChallanService::loadChallan(db, *challanId);
    });
}

const QStringList& ChallanFormScreenState::statuses()
{
    static const QStringList list{QStringLiteral("Pending"), QStringLiteral("Delivered"), QStringLiteral("Cancelled")};
    return list;
}

void ChallanFormScreenState::apply(const Loaded& loaded, bool editing)
{
    // The lists must be in place before loadParty() and loadItems() search them. The starting line
    // depends on `editing` alone, so a new challan gets it even if the reading failed.
    takeLists(loaded.accounts, loaded.products, !editing);
    if (editing && loaded.challan) {
        const Row& h = loaded.challan->header;
        loadParty(h.value(QStringLiteral("account_id")));
        // The name is missing when the party is not in the list. Only the shown name is filled in;
        // selectedAccountId keeps what loadParty() set.
        if (!selectedAccountName)
            selectedAccountName = QStringLiteral("Unknown Party");
        const QVariant storedStatus = h.value(QStringLiteral("status"));
        // Only a null status becomes Pending. Other text is kept as stored, even if statuses()
        // does not list it.
        status = storedStatus.isNull() ? QStringLiteral("Pending") : storedStatus.toString();
        challanNo = ChallanService::formNumber(h);
        vehicleNo = h.value(QStringLiteral("vehicle_no")).toString();
        notes = h.value(QStringLiteral("notes")).toString();
        const QVariant stored = h.value(QStringLiteral("date"));
        // A null date leaves the constructor's date in place, while text that cannot be read as a
        // date becomes today.
        if (!stored.isNull()) {
            const QDate d = storedDate(stored);
            date = d.isValid() ? d : Clock::now().date();
        }
        StoredLineKeys keys;
        // A stored line with a blank quantity is shown with quantity 1.
        keys.blankQty = QStringLiteral("1");
        loadItems(loaded.challan->lines, keys);
        calculateTotals();
    }
    isLoading = false;
}

void ChallanFormScreenState::calculateTotals()
{
    // No charges and no GST are passed, so the total comes from the lines alone: 10 at 25.50 and 2
    // at 100 make 255 + 200 = 455.
    totals = documentTotals(items, {}, false);
}

void ChallanFormScreenState::takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name, const Row&)
{
    // The totals are not touched here because chooseProduct() recalculates them right after this
    // call.
    row.productId = Documents::idOf(id);
    row.productName = name;
}

QString ChallanFormScreenState::validationMessage() const
{
    // The entry is built without an id, so the check sees the values but not whether this is an
    // edit.
    return ChallanService::checkChallan(entry(std::nullopt));
}

ChallanService::ChallanEntry ChallanFormScreenState::entry(std::optional<qint64> challanId) const
{
    ChallanService::ChallanEntry e;
    e.challanId = challanId;
    e.accountId = partyId();
    e.status = status;
    e.date = date;
    e.challanNo = challanNo;
    e.vehicleNo = vehicleNo;
    e.notes = notes;
    e.lines = entryItems<ChallanService::ChallanLine>();
    // Relies on entryItems() giving one line per item in the same order; leaving lines out there
    // would pair ids with the wrong lines or run past the end. loadItems() set storedLineId from
    // the stored line.
    for (int i = 0; i < items.size(); ++i)
        e.lines[i].id = items.at(i).storedLineId;
    return e;
}

// ---- screen

ChallanFormScreen::ChallanFormScreen(std::optional<qint64> challanId, QWidget* parent)
    // Without the side drawer: the title bar carries a back button.
    : DocumentFormScreen(QStringLiteral("challanFormScreen"), std::nullopt, m_state, parent), m_challanId(challanId)
{
    // load() is static and the lambda captures just a copy of the id, so the reading uses no
    // member of the screen.
    loadForm(m_state, [challanId](DatabaseHandle& db) { return ChallanFormScreenState::load(db, challanId); },
             QStringLiteral("Error loading local form data: "), m_challanId.has_value());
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
    // The date is taken from the state once, here; render() does not set it again.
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
    // The button belongs to the rows editor but is placed beside the heading, outside the editor's
    // own area.
    goodsHead->addWidget(m_items->addItemButton());
    gc->addLayout(goodsHead);
    gc->addWidget(m_items);
    col->addWidget(goods);

    m_footer = new TotalsFooter(QStringLiteral("SAVE CHALLAN"));
    m_footer->setSaveColour(Brand::greenDark);
    m_footer->showTotalOnly(QStringLiteral("Estimated Value Total"));
    m_pages->endForm(m_footer,
                     m_challanId ? QStringLiteral("Edit Delivery Challan") : QStringLiteral("New Delivery Challan"));

    // `activated` fires when the user picks an entry, not on setCurrentIndex(), so render() cannot
    // write back into the state through this connection.
    connect(m_status, &QComboBox::activated, this, [this](int i) { m_state.status = m_status->itemText(i); });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.date = d; });
    pickPartyOn(m_party, QStringLiteral("Select Party"),
                [this](const QVariant& id, const QString& name) { m_state.chooseParty(id, name); });
    // textChanged also fires when code sets the text. That does no harm for these three fields,
    // since render() leaves them alone.
    connect(m_challanNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.challanNo = t; });
    connect(m_vehicleNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.vehicleNo = t; });
    connect(m_notes, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.notes = t; });
    connectItems();
    connect(m_footer, &TotalsFooter::saveClicked, this, &ChallanFormScreen::saveChallan);
    // Must come last: it fills m_items and calls render(), which uses the party box, the status
    // box and the footer without null checks.
    finishBuild();
}

void ChallanFormScreen::render()
{
    m_party->setValue(m_state.selectedAccountName);
    // The search is exact and case-sensitive and answers -1 for a status outside the list. The box
    // then keeps its entry, while the state keeps the stored text until the user picks another.
    const int status = m_status->findText(m_state.status);
    if (status >= 0)
        m_status->setCurrentIndex(status);
    renderTotals(); // refreshes the lines too
}

void ChallanFormScreen::renderTotals()
{
    m_footer->setTotals(m_state.totals, false);
    m_items->refresh(m_state.items); // the line amounts follow the typing
}

void ChallanFormScreen::stylePickList(SearchableListModal::Options& o) const
{
    o.searchHint = QStringLiteral("Search...");
    o.searchKeys = {QStringLiteral("name"), QStringLiteral("phone")};
}

void ChallanFormScreen::saveChallan()
{
    // The entry is a snapshot copied into the lambda, so typing after the click does not change
    // what is being written.
    const ChallanService::ChallanEntry entry = m_state.entry(m_challanId);
    saveWith([entry](DatabaseHandle& db, qint64 tenantId) { return ChallanService::saveChallan(db, entry, tenantId); },
             QStringLiteral("Challan Saved Successfully!"), true);
}

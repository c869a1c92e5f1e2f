#include "views/sales/return_form_screen.h"

#include "app/theme.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "widgets/document_pages.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString route = QStringLiteral("Returns");

QString textOf(const QVariant& v, const QString& nullText = {})
{
    return !v.isValid() || v.isNull() ? nullText : Format::plain(v);
}

std::optional<Row> rowWithId(const Rows& rows, qint64 id)
{
    for (const Row& r : rows) {
        if (Documents::idOf(r.value(QStringLiteral("id"))) == id)
            return r;
    }
    return std::nullopt;
}

} // namespace

// ---- state

ReturnFormScreenState::ReturnFormScreenState() : selectedDate(Clock::now()) {}

ReturnFormScreenState::Loaded ReturnFormScreenState::load(DatabaseHandle& db, std::optional<qint64> returnId)
{
    Loaded l;
    try {
        l.accounts = db.queryTable(QStringLiteral("accounts"), {}, {}, QStringLiteral("name ASC"));
        l.products = db.queryTable(QStringLiteral("products"), QStringLiteral("is_active = 1"));
        if (returnId) {
            if (const auto stored = ReturnService::loadReturn(db, *returnId)) {
                l.note = stored->header;
                l.noteItems = stored->lines;
            }
        }
    } catch (const std::exception& e) {
        l.error = QString::fromUtf8(e.what());
    }
    return l;
}

const QList<QPair<QString, QString>>& ReturnFormScreenState::returnTypes()
{
    static const QList<QPair<QString, QString>> types{
        {ReturnService::kSaleReturn, QStringLiteral("Sales Return (Credit Note)")},
        {ReturnService::kPurchaseReturn, QStringLiteral("Purchase Return (Debit Note)")}};
    return types;
}

void ReturnFormScreenState::apply(const Loaded& loaded, bool editing)
{
    accounts = loaded.accounts;
    products = loaded.products;
    if (!editing) {
        if (loaded.error.isEmpty())
            addItemRow();
    } else if (loaded.note) {
        const Row& note = *loaded.note;
        selectedAccountId = Documents::idOf(note.value(QStringLiteral("account_id")));
        if (selectedAccountId) {
            const auto account = rowWithId(accounts, *selectedAccountId);
            if (account && !account->value(QStringLiteral("name")).isNull())
                selectedAccountName = account->value(QStringLiteral("name")).toString();
        }
        returnType = note.value(QStringLiteral("type")).toString();
        docNo = textOf(note.value(QStringLiteral("invoice_no")));
        const QDate d = QDate::fromString(note.value(QStringLiteral("date")).toString().trimmed(),
                                          QStringLiteral("yyyy-MM-dd"));
        selectedDate = d.isValid() ? QDateTime(d, Clock::now().time()) : Clock::now();
        isGstNote = Format::readInt(note.value(QStringLiteral("is_gst_bill"))) == 1;
        items.clear();
        for (const Row& line : loaded.noteItems) {
            DocumentItemRow row;
            row.productId = Documents::idOf(line.value(QStringLiteral("product_id")));
            const auto product = row.productId ? rowWithId(products, *row.productId) : std::nullopt;
            row.productName = product ? textOf(product->value(QStringLiteral("name"))) : QStringLiteral("Unknown Product");
            row.qty = textOf(line.value(QStringLiteral("quantity")));
            row.rate = textOf(line.value(QStringLiteral("rate")));
            row.gstRate = Format::readNumber(line.value(QStringLiteral("gst_rate")));
            items.append(row);
        }
        calculateTotals();
    }
    isLoading = false;
}

void ReturnFormScreenState::addItemRow()
{
    items.append(DocumentItemRow{});
    calculateTotals();
}

void ReturnFormScreenState::removeItemRow(int index)
{
    if (index >= 0 && index < items.size())
        items.removeAt(index);
    calculateTotals();
}

void ReturnFormScreenState::calculateTotals()
{
    totals = documentTotals(items, {}, isGstNote);
}

void ReturnFormScreenState::setGstNote(bool on)
{
    isGstNote = on;
    calculateTotals();
}

void ReturnFormScreenState::setReturnType(const QString& type)
{
    returnType = type;
}

void ReturnFormScreenState::setDate(const QDate& date)
{
    if (date.isValid())
        selectedDate = QDateTime(date, selectedDate.time());
}

void ReturnFormScreenState::chooseParty(const QVariant& id, const QString& name)
{
    selectedAccountId = Documents::idOf(id);
    selectedAccountName = name;
}

void ReturnFormScreenState::chooseProduct(int index, const QVariant& id, const QString& name, const Row& product)
{
    if (index < 0 || index >= items.size())
        return;
    DocumentItemRow& row = items[index];
    row.productId = Documents::idOf(id);
    row.productName = name;
    row.gstRate = Format::readNumber(product.value(QStringLiteral("default_gst_rate")));
    calculateTotals();
}

void ReturnFormScreenState::typeQty(int index, const QString& text)
{
    if (index >= 0 && index < items.size())
        items[index].qty = text;
    calculateTotals();
}

void ReturnFormScreenState::typeRate(int index, const QString& text)
{
    if (index >= 0 && index < items.size())
        items[index].rate = text;
    calculateTotals();
}

ReturnService::ReturnEntry ReturnFormScreenState::entry(std::optional<qint64> returnId) const
{
    ReturnService::ReturnEntry e;
    e.returnId = returnId;
    if (selectedAccountId)
        e.accountId = *selectedAccountId;
    e.returnType = returnType;
    e.date = selectedDate.date();
    e.docNo = docNo;
    e.isGstNote = isGstNote;
    for (const DocumentItemRow& row : items) {
        ReturnService::ReturnItem item;
        if (row.productId)
            item.productId = *row.productId;
        item.quantity = row.quantity();
        item.rate = row.rateValue();
        item.gstRate = row.gstRate;
        e.items.append(item);
    }
    return e;
}

QString ReturnFormScreenState::validationMessage() const
{
    return ReturnService::checkReturn(entry(std::nullopt));
}

// ---- screen

ReturnFormScreen::ReturnFormScreen(std::optional<qint64> returnId, std::optional<QString> docType, QWidget* parent)
    : QWidget(parent), m_returnId(returnId), m_docType(docType)
{
    setObjectName(QStringLiteral("returnFormScreen"));
    m_pages = new DocumentPages(this, route);
    initForm();
}

void ReturnFormScreen::initForm()
{
    const std::optional<qint64> id = isEditing() ? m_returnId : std::nullopt;
    m_pages->load(
        [id](DatabaseHandle& db) { return ReturnFormScreenState::load(db, id); },
        QStringLiteral("Error loading offline return form data: "), [this](const ReturnFormScreenState::Loaded& l) {
            m_state.apply(l, isEditing());
            build();
            emit ready();
        });
}

void ReturnFormScreen::build()
{
    QVBoxLayout* col = m_pages->beginForm(QStringLiteral("returnFormScroll"));

    QVBoxLayout* cc = nullptr;
    QFrame* config = DocumentWidgets::card(QStringLiteral("Return Configuration"), &cc);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("returnType"));
    m_type->setMinimumHeight(40);
    for (const auto& [value, shown] : ReturnFormScreenState::returnTypes())
        m_type->addItem(shown, value);
    cc->addWidget(new FormField(QStringLiteral("Return Type *"), m_type));
    m_party = new PickBox(QStringLiteral("Select Party *"), QStringLiteral("business"));
    m_party->setObjectName(QStringLiteral("selectedAccountId"));
    cc->addWidget(m_party);
    m_docNo = new QLineEdit(m_state.docNo);
    m_docNo->setObjectName(QStringLiteral("docNoController"));
    m_docNo->setMinimumHeight(40);
    m_docNo->setPlaceholderText(QStringLiteral("Doc No (Auto)"));
    m_date = new DateField(m_state.selectedDate.date());
    cc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Doc No (Auto)"), m_docNo),
                                        new FormField(QStringLiteral("Date"), m_date)));
    m_gst = new QCheckBox(QStringLiteral("GST Note"));
    m_gst->setObjectName(QStringLiteral("isGstNote"));
    m_gst->setProperty("role", QStringLiteral("switch"));
    m_gst->setChecked(m_state.isGstNote);
    cc->addWidget(m_gst);
    col->addWidget(config);

    col->addWidget(DocumentWidgets::heading(QStringLiteral("Returned Items")));
    m_items = new ItemRowsEditor;
    col->addWidget(m_items);

    m_footer = new TotalsFooter(QStringLiteral("SAVE NOTE"));
    m_pages->endForm(m_footer, isEditing() ? QStringLiteral("Edit Dr/Cr Note") : QStringLiteral("New Dr/Cr Note"));

    connect(m_type, &QComboBox::activated, this, [this](int i) { m_state.setReturnType(m_type->itemData(i).toString()); });
    connect(m_party, &QPushButton::clicked, this, [this] {
        openSearchableDropdown(
            m_state.accounts,
            [this](const QVariant& id, const QString& name, const Row&) {
                m_state.chooseParty(id, name);
                render();
            },
            QStringLiteral("Select Party"));
    });
    connect(m_docNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.docNo = t; });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.setDate(d); });
    connect(m_gst, &QCheckBox::toggled, this, [this](bool on) {
        m_state.setGstNote(on);
        renderTotals();
    });
    connectItemRows(m_items, this, m_state, [this] { render(); }, [this] { renderTotals(); });
    connect(m_items, &ItemRowsEditor::productTapped, this, [this](int i) {
        openSearchableDropdown(
            m_state.products,
            [this, i](const QVariant& id, const QString& name, const Row& row) {
                m_state.chooseProduct(i, id, name, row);
                render();
            },
            QStringLiteral("Select Product"));
    });
    connect(m_footer, &TotalsFooter::saveClicked, this, &ReturnFormScreen::saveReturn);

    m_items->setRows(m_state.items);
    render();
    m_pages->showForm();
}

void ReturnFormScreen::render()
{
    const int type = m_type->findData(m_state.returnType);
    m_type->setCurrentIndex(type >= 0 ? type : 0);
    m_party->setValue(m_state.selectedAccountName);
    m_items->refresh(m_state.items);
    renderTotals();
}

void ReturnFormScreen::renderTotals()
{
    m_footer->setTotals(m_state.totals, m_state.isGstNote);
}

void ReturnFormScreen::openSearchableDropdown(const Rows& items,
                                              std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                              const QString& title)
{
    SearchableListModal::Options o;
    o.title = title;
    o.items = items;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.onSelected = std::move(onSelected);
    SearchableListModal::show(this, o);
}

void ReturnFormScreen::selectDate()
{
    if (m_date)
        m_date->pick();
}

void ReturnFormScreen::setSaving(bool saving)
{
    m_state.isSaving = saving;
    if (m_footer)
        m_footer->setSaving(saving);
}

void ReturnFormScreen::saveReturn()
{
    if (m_state.isSaving || m_state.isLoading)
        return;
    const QString message = m_state.validationMessage();
    if (!message.isEmpty()) {
        m_pages->showRefusal(message);
        return;
    }
    setSaving(true);
    const ReturnService::ReturnEntry entry = m_state.entry(isEditing() ? m_returnId : std::nullopt);
    const qint64 tenantId = Preferences::currentTenantId();
    auto saved = LocalDatabaseService::instance().run(
        [entry, tenantId](DatabaseHandle& db) { return ReturnService::saveReturn(db, entry, tenantId); });
    m_pages->finishSave(saved, QStringLiteral("Return Note Saved!"), [this] { setSaving(false); }, {},
                        QStringLiteral("Offline Return Save Error: "));
}

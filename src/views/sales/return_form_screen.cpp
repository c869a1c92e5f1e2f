/*
 * Loads, edits and saves a credit or debit note, with the rules in the state class and the widgets
 * in the screen class. load() reads the lists and the stored note, apply() moves them into the
 * state, and build() and render() show that state. Widget signals write back into the state, and
 * saving takes a copy of it through entry(). The totals are derived from the lines and the GST
 * switch, so they have to be recalculated whenever either changes.
 */
#include "views/sales/return_form_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "ui/theme.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// ---- state

ReturnFormScreenState::ReturnFormScreenState() : selectedDate(Clock::now()) {}

// Reads in a fixed order: accounts, active products, then the note. When a read fails, what was
// read before it is kept, and the error tells apply() not to treat the result as complete.
ReturnFormScreenState::Loaded ReturnFormScreenState::load(DatabaseHandle& db, std::optional<qint64> returnId)
{
    return readLoaded<Loaded>([&](Loaded& l) {
        l.accounts = readAccounts(db);
        l.products = db.queryTable(QStringLiteral("products"), QStringLiteral("is_active = 1"));
        if (returnId) {
            // A note that no longer exists leaves l.note unset without raising an error; apply()
            // then keeps the defaults.
            if (const auto stored = ReturnService::loadReturn(db, *returnId)) {
                l.note = stored->header;
                l.noteItems = stored->lines;
            }
        }
    });
}

const QList<QPair<QString, QString>>& ReturnFormScreenState::returnTypes()
{
    // Built once and returned by reference. The order matters: it is the order of the combo box,
    // and render() falls back to the first entry.
    static const QList<QPair<QString, QString>> types{
        {ReturnService::kSaleReturn, QStringLiteral("Sales Return (Credit Note)")},
        {ReturnService::kPurchaseReturn, QStringLiteral("Purchase Return (Debit Note)")}};
    return types;
}

void ReturnFormScreenState::apply(const Loaded& loaded, bool editing)
{
    // The last argument asks for the starting empty line, wanted only for a new note whose lists
    // were read without error.
    takeLists(loaded.accounts, loaded.products, !editing && loaded.error.isEmpty());
    if (editing && loaded.note) {
        const Row& note = *loaded.note;
        loadParty(note.value(QStringLiteral("account_id")));
        returnType = note.value(QStringLiteral("type")).toString();
        const QVariant number = note.value(QStringLiteral("invoice_no"));
        // A null number becomes an empty field, so the "Doc No (Auto)" placeholder shows.
        docNo = number.isNull() ? QString() : Format::plain(number);
        // The current time serves as the fallback for a stored date that cannot be used.
        selectedDate = storedDateTime(note.value(QStringLiteral("date")), Clock::now());
        // Only a stored 1 turns the GST switch on; 0 or another number leaves it off.
        isGstNote = Format::readInt(note.value(QStringLiteral("is_gst_bill"))) == 1;
        StoredLineKeys keys;
        // Stored lines bring their own gst_rate, whereas a newly picked product supplies
        // default_gst_rate in takeProduct().
        keys.gstRate = QStringLiteral("gst_rate");
        keys.blankQty = keys.blankRate = QString();
        loadItems(loaded.noteItems, keys);
        // Comes last because it needs both the loaded lines and isGstNote.
        calculateTotals();
    }
    // Outside the branch, so loading also ends for a new note, a failed read or a note that is
    // gone.
    isLoading = false;
}

void ReturnFormScreenState::calculateTotals()
{
    totals = documentTotals(items, {}, isGstNote);
}

// The switch is an input of the totals, so they are recalculated at once; the screen still has to
// call renderTotals() to show them.
void ReturnFormScreenState::setGstNote(bool on)
{
    isGstNote = on;
    calculateTotals();
}

void ReturnFormScreenState::setReturnType(const QString& type)
{
    returnType = type;
}

// Replaces the day and keeps the time: 5 January 14:30 with 10 January chosen gives 10 January
// 14:30. An invalid date is ignored, so selectedDate keeps its last value.
void ReturnFormScreenState::setDate(const QDate& date)
{
    if (date.isValid())
        selectedDate = QDateTime(date, selectedDate.time());
}

void ReturnFormScreenState::takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name,
                                        const Row& product)
{
    row.productId = Documents::idOf(id);
    row.productName = name;
    row.gstRate = Format::readNumber(product.value(QStringLiteral("default_gst_rate")));
}

// Gathers the state into a value that no longer depends on the form. Only the day of selectedDate
// is passed on, not its time.
ReturnService::ReturnEntry ReturnFormScreenState::entry(std::optional<qint64> returnId) const
{
    ReturnService::ReturnEntry e;
    e.returnId = returnId;
    e.accountId = partyId();
    e.returnType = returnType;
    e.date = selectedDate.date();
    e.docNo = docNo;
    e.isGstNote = isGstNote;
    e.items = entryItems<ReturnService::ReturnItem>(&ReturnService::ReturnItem::gstRate);
    return e;
}

QString ReturnFormScreenState::validationMessage() const
{
    // Checked without an id, so new and edited notes go through the same check.
    return ReturnService::checkReturn(entry(std::nullopt));
}

// ---- screen

ReturnFormScreen::ReturnFormScreen(std::optional<qint64> returnId, std::optional<QString> docType, QWidget* parent)
    : DocumentFormScreen(QStringLiteral("returnFormScreen"), QStringLiteral("Returns"), m_state, parent),
      m_returnId(returnId), m_docType(docType)
{
    // Both the id and the document type must be given for an edit; with just one of them the form
    // opens as a new note.
    const std::optional<qint64> id = isEditing() ? m_returnId : std::nullopt;
    loadForm(m_state, [id](DatabaseHandle& db) { return ReturnFormScreenState::load(db, id); },
             QStringLiteral("Error loading offline return form data: "), isEditing());
}

// Creates the widgets first and connects them afterwards, so that setting the initial values does
// not call the handlers. Number, date and GST switch get their values only here, not in render(),
// so the state must be loaded before this runs.
void ReturnFormScreen::build()
{
    QVBoxLayout* col = m_pages->beginForm(QStringLiteral("returnFormScroll"));

    QVBoxLayout* cc = nullptr;
    QFrame* config = DocumentWidgets::card(QStringLiteral("Return Configuration"), &cc);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("returnType"));
    m_type->setMinimumHeight(40);
    // The label is what the user sees; the stored type travels as item data, which the handler and
    // render() use to match.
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

    // activated fires only on a user's choice, so render() can set the index without changing
    // returnType in the state.
    connect(m_type, &QComboBox::activated, this, [this](int i) { m_state.setReturnType(m_type->itemData(i).toString()); });
    pickPartyOn(m_party, QStringLiteral("Select Party"),
                [this](const QVariant& id, const QString& name) { m_state.chooseParty(id, name); });
    connect(m_docNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.docNo = t; });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.setDate(d); });
    // The state is updated first, because renderTotals() reads the totals recalculated there.
    connect(m_gst, &QCheckBox::toggled, this, [this](bool on) {
        m_state.setGstNote(on);
        renderTotals();
    });
    connectItems();
    connect(m_footer, &TotalsFooter::saveClicked, this, &ReturnFormScreen::saveReturn);
    finishBuild();
}

void ReturnFormScreen::render()
{
    // findData() gives -1 for a type not in the list; the box then shows the first entry while the
    // state keeps its own value.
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

void ReturnFormScreen::saveReturn()
{
    // The entry is copied into the save lambda, so typing after the click cannot change what is
    // written.
    const ReturnService::ReturnEntry entry = m_state.entry(isEditing() ? m_returnId : std::nullopt);
    saveWith([entry](DatabaseHandle& db, qint64 tenantId) { return ReturnService::saveReturn(db, entry, tenantId); },
             QStringLiteral("Return Note Saved!"), {}, QStringLiteral("Offline Return Save Error: "));
}

/*
 * Builds a form for one manufacturing batch, with its details, input lines, overhead costs, output
 * lines and running total, and hands the result on to be saved. A state object holds what was
 * typed as raw text, and the widgets write each edit back to it, so totals, checks and the saved
 * entry are all worked from that state. Adding, removing or picking a product rebuilds the line
 * widgets from the state, while typing only refreshes the figures. The constructor must fill the
 * state before it builds the cards, and build the cards before it first shows rows.
 */
#include "views/inventory/manufacturing_processing_form_screen.h"

#include "services/bounds.h"
#include "services/async.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/inventory/product_list_loader.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"
#include "widgets/searchable_list_modal.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using Line = ManufacturingProcessingFormScreenState::Line;

// These words are also compared or defaulted to elsewhere: a new or statusless batch falls back to
// "Draft", and the note and its colour test for "Completed". A changed word here has to change
// there too.
const QStringList& ManufacturingProcessingFormScreenState::statusOptions()
{
    static const QStringList options = {QStringLiteral("Draft"), QStringLiteral("Completed")};
    return options;
}

// Without a saved row the form starts with one blank input and one blank output. With one, the
// fields and lines are read from it and no blank lines are added, so a batch saved without inputs
// opens with none.
void ManufacturingProcessingFormScreenState::initializeForm(const std::optional<Row>& p)
{
    if (!p) {
        addInputRow();
        addOutputRow();
        return;
    }
    // A missing key reads as an invalid QVariant, so it takes the fallback just as a stored null
    // does.
    auto text = [&](const char* key, const QString& fallback) {
        const QVariant v = p->value(QString::fromLatin1(key));
        return v.isNull() || !v.isValid() ? fallback : Format::plain(v);
    };
    batchNo = text("batch_no", QString());
    labourCost = text("labour_cost", QStringLiteral("0"));
    otherCost = text("other_cost", QStringLiteral("0"));
    status = text("status", QStringLiteral("Draft"));
    // Only the first ten characters are parsed, so a stored "2024-03-05T10:20:00" gives
    // 2024-03-05. An unreadable date leaves selectedDate as the constructor set it, which is
    // today.
    const QDate d = QDate::fromString(p->value(QStringLiteral("date")).toString().left(10), Qt::ISODate);
    if (d.isValid())
        selectedDate = d;
    // Inputs and outputs share this reader and differ only in the key of their cost and the name
    // shown when none is stored. A null quantity or cost becomes blank text, unlike the overheads,
    // which fall back to "0".
    auto lineOf = [](const Row& r, const char* costKey, const QString& unknown) {
        Line l;
        const QVariant pid = r.value(QStringLiteral("product_id"));
        // The id stays unset when the row has none, so a line without a product can be told from
        // one whose id is a number.
        if (!pid.isNull() && pid.isValid())
            l.productId = Format::readInt(pid, 0);
        const QVariant name = r.value(QStringLiteral("product_name"));
        l.productName = name.isNull() || !name.isValid() ? unknown : name.toString();
        const QVariant q = r.value(QStringLiteral("quantity"));
        l.qty = q.isNull() ? QString() : Format::plain(q);
        const QVariant c = r.value(QString::fromLatin1(costKey));
        l.cost = c.isNull() ? QString() : Format::plain(c);
        return l;
    };
    for (const QVariant& v : p->value(QStringLiteral("inputs")).toList())
        inputItems.append(lineOf(v.toMap(), "cost_rate", QStringLiteral("Unknown Material")));
    for (const QVariant& v : p->value(QStringLiteral("outputs")).toList())
        outputItems.append(lineOf(v.toMap(), "assigned_cost_rate", QStringLiteral("Unknown Product")));
}

void ManufacturingProcessingFormScreenState::addInputRow(std::optional<qint64> productId, const QString& productName,
                                                         const QString& qty, const QString& cost)
{
    // An unnamed line carries the prompt itself as its name. showRows compares against this same
    // wording to tell an empty pick from a chosen product, so the two must match; the same holds
    // for outputs.
    inputItems.append(Line{productId, productName.isEmpty() ? QStringLiteral("Select Raw Material") : productName, qty, cost});
}

void ManufacturingProcessingFormScreenState::addOutputRow(std::optional<qint64> productId, const QString& productName,
                                                          const QString& qty, const QString& cost)
{
    outputItems.append(Line{productId, productName.isEmpty() ? QStringLiteral("Select Finished Good") : productName, qty, cost});
}

// Checks the text as typed, before Bounds::typed turns it into numbers. The overheads come first,
// then the quantity and cost of each input, then of each output: one input and one output make 2 +
// 2 + 2 = 6 figures. An empty result means no problem was found.
QString ManufacturingProcessingFormScreenState::typedFiguresProblem() const
{
    QList<QPair<QString, FormFrame::FigureCheck>> figures{{labourCost, &Bounds::amountText},
                                                          {otherCost, &Bounds::amountText}};
    for (const QList<Line>* side : {&inputItems, &outputItems}) {
        for (const Line& l : *side) {
            figures.append({l.qty, &Bounds::quantityText});
            figures.append({l.cost, &Bounds::amountText});
        }
    }
    return figuresProblem(figures);
}

// Turns the typed text into the payload used both for saving and for the running total. The id is
// set only when the given row has one that isn't blank; otherwise it is left unset, as for a new
// batch.
Manufacturing::ProcessingEntry ManufacturingProcessingFormScreenState::entry(const std::optional<Row>& processing) const
{
    Manufacturing::ProcessingEntry e;
    if (processing && !Format::isBlank(processing->value(QStringLiteral("id"))))
        e.id = Format::readInt(processing->value(QStringLiteral("id")), 0);
    e.batchNo = batchNo;
    e.date = selectedDate;
    e.status = status;
    e.labourCost = Bounds::typed(labourCost);
    e.otherCost = Bounds::typed(otherCost);
    for (const Line& l : inputItems)
        e.inputs.append({l.productId, Bounds::typed(l.qty), Bounds::typed(l.cost)});
    for (const Line& l : outputItems)
        e.outputs.append({l.productId, Bounds::typed(l.qty), Bounds::typed(l.cost)});
    return e;
}

// Goes through entry() so that the total on screen comes from the same parsed figures that
// saveProcessing hands on. The batch id plays no part here, so no row is passed.
double ManufacturingProcessingFormScreenState::calculateTotalCost() const
{
    return Manufacturing::processingTotal(entry(std::nullopt));
}

// Sets the whole batch total, not a share of it, against this one line's quantity. An index past
// the end yields a default line with blank quantity text rather than reading out of range.
QString ManufacturingProcessingFormScreenState::averageText(int outputIndex) const
{
    const double qty = Bounds::typed(outputItems.value(outputIndex).qty);
    return QStringLiteral("Avg: ₹ ") + Format::fixed2(Manufacturing::outputAverage(calculateTotalCost(), qty));
}

QString ManufacturingProcessingFormScreenState::statusNote() const
{
    // Any status other than "Completed" gets the draft wording.
    return status == QLatin1String("Completed") ? QStringLiteral("Completing will deduct Inputs and add Outputs to Inventory.")
                                                : QStringLiteral("Draft will not affect stock.");
}

ManufacturingProcessingFormScreen::ManufacturingProcessingFormScreen(std::optional<Row> processing, QWidget* parent)
    : QWidget(parent), m_processing(std::move(processing))
{
    setObjectName(QStringLiteral("manufacturingProcessingFormScreen"));
    // Today's date goes in first so that a valid saved date can replace it in initializeForm.
    m_state.selectedDate = Clock::now().date();
    // Must come before the cards are added, as their fields take their starting text from the
    // state.
    m_state.initializeForm(m_processing);
    const bool editing = m_processing.has_value();
    m_frame = new FormFrame(QString(), false, 900);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(
        m_frame, QStringLiteral("Manufacturing"),
        new CustomAppBar(editing ? QStringLiteral("Edit Processing Batch") : QStringLiteral("New Processing Batch"), {},
                         true),
        nullptr, this));

    // The cards appear in the order they are added here. The two addLinesCard calls also set
    // m_inputs and m_outputs, which showRows fills.
    addDetailsCard();
    QPushButton* addInput = addLinesCard(QStringLiteral("Inputs (Raw Materials)"), QStringLiteral("Add Input"), &m_inputs);
    addOverheadCard();
    QPushButton* addOutput = addLinesCard(QStringLiteral("Outputs (Finished Goods)"), QStringLiteral("Add Output"), &m_outputs);
    addTotalCard();

    connect(addInput, &QPushButton::clicked, this, [this] {
        m_state.addInputRow();
        showRows();
        // Focus goes to the new last row. Rows just replaced may still await deletion under their
        // old names, but with two rows before, the new box is inputProduct2, a name none of them
        // had.
        KeyboardNav::focusAdded(findChild<PickBox*>(QStringLiteral("inputProduct%1").arg(m_state.inputItems.size() - 1)));
    });
    connect(addOutput, &QPushButton::clicked, this, [this] {
        m_state.addOutputRow();
        showRows();
        KeyboardNav::focusAdded(findChild<PickBox*>(QStringLiteral("outputProduct%1").arg(m_state.outputItems.size() - 1)));
    });
    m_frame->addButtonRight(m_frame->saveButton(editing ? QStringLiteral("UPDATE BATCH") : QStringLiteral("SAVE BATCH"),
                                                [this] { saveProcessing(); }, 250, 52));
    m_frame->column()->addStretch();
    // Needs both line layouts, the note and the total label, since it ends by refreshing the
    // figures.
    showRows();
    fetchDependencies();
}

// The batch number, its date and its status with what the status does to stock.
void ManufacturingProcessingFormScreen::addDetailsCard()
{
    QVBoxLayout* col = nullptr;
    QFrame* details = CatalogueWidgets::formCard(QStringLiteral("Batch Details"), &col);
    FormField* batch = m_frame->lineEdit(QStringLiteral("batchNoController"), QStringLiteral("Batch No. (Auto if blank)"),
                                         QStringLiteral("tag"), m_state.batchNo);
    auto* date = new DateField(m_state.selectedDate);
    date->setObjectName(QStringLiteral("batchDate"));
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    auto* line = new QWidget;
    auto* lineLay = new QHBoxLayout(line);
    lineLay->setContentsMargins(0, 0, 0, 0);
    lineLay->setSpacing(16);
    lineLay->addWidget(batch, 3, Qt::AlignTop);
    lineLay->addWidget(date, 2, Qt::AlignBottom); // level with the batch number box
    col->addWidget(line);
    FormField* status = m_frame->comboBox(QStringLiteral("status"), QStringLiteral("Batch Status"),
                                          ManufacturingProcessingFormScreenState::statusOptions(), m_state.status);
    col->addWidget(status);
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("statusNote"));
    col->addWidget(m_note);
    m_frame->addWidget(details);

    // Connected once the fields already hold their starting values, so building the card doesn't
    // run these handlers. That matters for the status one, as refreshFigures writes to the total
    // label, which is made later by addTotalCard.
    connect(batch->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.batchNo = t; });
    connect(date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.selectedDate = d; });
    connect(status->comboBox(), &QComboBox::currentTextChanged, this, [this](const QString& t) {
        m_state.status = t;
        refreshFigures();
    });
}

// A card of input or output lines under its add button; the lines go into `rows`.
QPushButton* ManufacturingProcessingFormScreen::addLinesCard(const QString& heading, const QString& action,
                                                             QVBoxLayout** rows)
{
    QVBoxLayout* c = nullptr;
    QFrame* card = CatalogueWidgets::formCard(heading, &c);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), Brand::green, 18), action);
    add->setObjectName(Dialogs::objectNameFor(action));
    add->setProperty("variant", QStringLiteral("text"));
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(add);
    c->addLayout(top);
    *rows = new QVBoxLayout;
    (*rows)->setSpacing(10);
    c->addLayout(*rows);
    m_frame->addWidget(card);
    return add;
}

void ManufacturingProcessingFormScreen::addOverheadCard()
{
    QVBoxLayout* overCol = nullptr;
    QFrame* overhead = CatalogueWidgets::formCard(QStringLiteral("Overhead Costs"), &overCol);
    FormField* labour = m_frame->lineEdit(QStringLiteral("labourCostController"), QStringLiteral("Labour Cost (₹)"),
                                          QStringLiteral("engineering"), m_state.labourCost);
    FormField* other = m_frame->lineEdit(QStringLiteral("otherCostController"), QStringLiteral("Other Costs (₹)"),
                                         QStringLiteral("receipt_long"), m_state.otherCost);
    auto* costs = new QWidget;
    auto* costsLay = new QHBoxLayout(costs);
    costsLay->setContentsMargins(0, 0, 0, 0);
    costsLay->setSpacing(16);
    costsLay->addWidget(labour, 1);
    costsLay->addWidget(other, 1);
    overCol->addWidget(costs);
    m_frame->addWidget(overhead);

    // The text is kept exactly as typed, so a half-entered figure isn't rewritten under the
    // cursor; it is parsed again at each refresh.
    connect(labour->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        m_state.labourCost = t;
        refreshFigures();
    });
    connect(other->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        m_state.otherCost = t;
        refreshFigures();
    });
}

// Only lays out the caption and an empty label; refreshFigures supplies the amount.
void ManufacturingProcessingFormScreen::addTotalCard()
{
    QVBoxLayout* totalCol = nullptr;
    QFrame* totalCard = CatalogueWidgets::formCard(QString(), &totalCol);
    auto* totalLine = new QHBoxLayout;
    auto* totalCaption = new QLabel(QStringLiteral("Total Processing Cost"));
    QFont tf = totalCaption->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    totalCaption->setFont(tf);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("totalProcessingCost"));
    m_total->setFont(tf);
    Theme::setTone(m_total, QStringLiteral("green"));
    // The stretch on the caption pushes the amount to the right edge.
    totalLine->addWidget(totalCaption, 1);
    totalLine->addWidget(m_total);
    totalCol->addLayout(totalLine);
    m_frame->addWidget(totalCard);
}

// Throws away the line widgets and builds them again from the state. Object names and handlers
// carry the row index, so a rebuild is needed whenever lines are added or removed.
void ManufacturingProcessingFormScreen::showRows()
{
    auto clear = [](QVBoxLayout* l) {
        // takeAt hands the layout item over to the caller, so it is deleted here. The widget goes
        // through deleteLater because this can run inside a click on a button in that very row.
        while (QLayoutItem* item = l->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
    };
    clear(m_inputs);
    clear(m_outputs);
    // These labels belong to the rows just cleared. Emptying the list keeps refreshFigures off
    // them and keeps label i matched to output line i.
    m_averages.clear();
    auto build = [this](bool isInput, int i) {
        const Line& l = isInput ? m_state.inputItems[i] : m_state.outputItems[i];
        const QString kind = isInput ? QStringLiteral("input") : QStringLiteral("output");
        auto* box = new QFrame;
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        // A pick box, as elsewhere, so the row reads as a field to fill.
        const QString placeholder = isInput ? QStringLiteral("Select Raw Material") : QStringLiteral("Select Finished Good");
        auto* product = new PickBox(placeholder, QStringLiteral("inventory_2"));
        product->setObjectName(kind + QStringLiteral("Product%1").arg(i));
        // A line still named by its prompt is shown as unfilled. A saved line with a missing name
        // reads "Unknown Material" or "Unknown Product", which differs from the prompt and so
        // shows as a value.
        product->setValue(l.productName == placeholder ? std::nullopt : std::optional(l.productName));
        grid->addWidget(product, 0, 0, 1, 2);
        auto* remove = new QToolButton;
        remove->setObjectName(kind + QStringLiteral("Remove%1").arg(i));
        remove->setIcon(Icons::icon(QStringLiteral("delete"), Brand::red, 20));
        remove->setToolTip(QStringLiteral("Remove Row"));
        grid->addWidget(remove, 0, 2);
        // Labelled above the entries, so the names stay once a figure is typed.
        const QString qtyLabel = isInput ? QStringLiteral("Qty") : QStringLiteral("Qty Built");
        const QString costLabel = isInput ? QStringLiteral("Cost/Unit (₹)") : QStringLiteral("Assigned Cost/Unit");
        auto* qty = new QLineEdit(l.qty);
        qty->setObjectName(kind + QStringLiteral("Qty%1").arg(i));
        qty->setPlaceholderText(qtyLabel);
        auto* cost = new QLineEdit(l.cost);
        cost->setObjectName(kind + QStringLiteral("Cost%1").arg(i));
        cost->setPlaceholderText(costLabel);
        grid->addWidget(new FormField(qtyLabel, qty), 1, 0);
        grid->addWidget(new FormField(costLabel, cost), 1, 1, 1, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        // Only outputs have an average, so m_averages gets one label per output, in line order.
        if (!isInput) {
            auto* avg = new QLabel;
            avg->setObjectName(QStringLiteral("outputAverage%1").arg(i));
            Theme::setTone(avg, QStringLiteral("amber"));
            grid->addWidget(avg, 2, 1, 1, 2);
            m_averages.append(avg);
        }
        (isInput ? m_inputs : m_outputs)->addWidget(box);
        connect(product, &QPushButton::clicked, this, [this, isInput, i] { openProductSearch(isInput, i); });
        // The handlers capture the index, not the line reference above, because changing the list
        // can move its lines.
        connect(remove, &QToolButton::clicked, this, [this, isInput, i] {
            auto& list = isInput ? m_state.inputItems : m_state.outputItems;
            if (i < list.size())
                list.removeAt(i);
            // Removing row 1 of 0, 1, 2 turns row 2 into row 1, so the remaining rows need new
            // names and handlers.
            showRows();
        });
        // Refreshes the figures without rebuilding, since a rebuild would replace the box being
        // typed in and lose its focus.
        connect(qty, &QLineEdit::textChanged, this, [this, isInput, i](const QString& t) {
            auto& list = isInput ? m_state.inputItems : m_state.outputItems;
            if (i < list.size())
                list[i].qty = t;
            refreshFigures();
        });
        connect(cost, &QLineEdit::textChanged, this, [this, isInput, i](const QString& t) {
            auto& list = isInput ? m_state.inputItems : m_state.outputItems;
            if (i < list.size())
                list[i].cost = t;
            refreshFigures();
        });
    };
    for (int i = 0; i < m_state.inputItems.size(); ++i)
        build(true, i);
    for (int i = 0; i < m_state.outputItems.size(); ++i)
        build(false, i);
    refreshFigures();
}

// Rewrites everything derived from the state: the total, each output's average, and the status
// note with its colour. It leaves the entry fields alone, so it can run on each keystroke.
void ManufacturingProcessingFormScreen::refreshFigures()
{
    m_total->setText(QStringLiteral("₹ ") + Format::fixed2(m_state.calculateTotalCost()));
    for (int i = 0; i < m_averages.size(); ++i)
        m_averages[i]->setText(m_state.averageText(i));
    m_note->setText(m_state.statusNote());
    Theme::setTone(m_note, m_state.status == QLatin1String("Completed") ? QStringLiteral("amber") : QStringLiteral("muted"));
}

// The products arrive through a callback; until it has filled m_products, openProductSearch shows
// its notice instead of a list.
void ManufacturingProcessingFormScreen::fetchDependencies()
{
    ProductListLoader::load(m_frame, ProductListLoader::Source::Catalogue,
                            QStringLiteral("Error fetching offline products: "),
                            [this](Rows products) { m_products = std::move(products); });
}

void ManufacturingProcessingFormScreen::openProductSearch(bool isInput, int index)
{
    if (m_products.isEmpty()) {
        Notice::error(this, QStringLiteral("No products available. Please wait."));
        return;
    }
    SearchableListModal::Options o;
    o.title = isInput ? QStringLiteral("Select Raw Material") : QStringLiteral("Select Finished Good");
    o.items = m_products;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.onSelected = [this, isInput, index](const QVariant& id, const QString& text, const Row& item) {
        auto& list = isInput ? m_state.inputItems : m_state.outputItems;
        // The index was taken when the picker opened, so it is checked again in case the list has
        // since become shorter.
        if (index >= list.size())
            return;
        list[index].productId = Format::readInt(id, 0);
        list[index].productName = text;
        // Picking an input overwrites its cost with the product's purchase price, or "0" if it has
        // none, even where a cost was typed. Picking an output leaves its assigned cost as it was.
        if (isInput) {
            const QVariant price = item.value(QStringLiteral("purchase_price"));
            list[index].cost = price.isNull() || !price.isValid() ? QStringLiteral("0") : Format::plain(price);
        }
        // Shows the new name and cost, and brings the total and averages up to date.
        showRows();
    };
    SearchableListModal::show(this, o);
}

void ManufacturingProcessingFormScreen::saveProcessing()
{
    // A second press while the frame is busy does nothing, so the same batch isn't submitted
    // twice.
    if (m_frame->isLoading())
        return;
    const Manufacturing::ProcessingEntry entry = m_state.entry(m_processing);
    // The raw text is checked first because the entry holds only parsed numbers. The check on the
    // batch as a whole runs only when the figures pass, so the user sees one problem at a time.
    QString problem = m_state.typedFiguresProblem();
    if (problem.isEmpty())
        problem = Manufacturing::checkProcessing(entry);
    const qint64 tenant = Preferences::currentTenantId();
    // The save works on copies of the entry and tenant captured here, so later edits to the form
    // can't alter what is written.
    m_frame->saveUnlessRefused(
        problem,
        [entry, tenant](DatabaseHandle& db) { return Manufacturing::saveProcessing(db, entry, tenant); },
        QStringLiteral("Saved successfully"));
}

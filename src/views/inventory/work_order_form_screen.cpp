/*
 * Edits one work order through a plain state object that the widgets write into as the user types
 * or picks. The constructor fills that state first, from today's date or from the given row,
 * because the cards take their initial values from it. The list of bills of materials arrives
 * later from a database task, and the picker works on whatever has been stored by then. Saving
 * validates the form, turns the state into an entry and hands that entry to another database task,
 * so the widgets are not read while writing.
 */
#include "views/inventory/work_order_form_screen.h"

#include "services/bounds.h"
#include "services/async.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"
#include "widgets/searchable_list_modal.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The list is a function-local static, so it is built on the first call and the returned reference
// stays valid for later callers.
const QStringList& WorkOrderFormScreenState::statusOptions()
{
    static const QStringList options = {QStringLiteral("Draft"), QStringLiteral("In Progress"),
                                        QStringLiteral("Completed"), QStringLiteral("Cancelled")};
    return options;
}

// Each absent column gets its own fallback: an empty number, a target of "1", status "Draft", and
// no BOM or end date. The start date is the exception, as it keeps the value it already has, so
// the caller must set a default before calling this.
void WorkOrderFormScreenState::initializeFrom(const Row& w)
{
    const QVariant no = w.value(QStringLiteral("work_order_no"));
    number = no.isNull() ? QString() : no.toString();
    const QVariant t = w.value(QStringLiteral("target_quantity"));
    target = t.isNull() ? QStringLiteral("1") : Format::plain(t);
    // The id counts as chosen only if the column is non-null and reads as zero or more. The -1
    // fallback makes an unreadable value fail the same test, leaving bomId unset so that saving
    // asks for a BOM.
    const qint64 bom = Format::readInt(w.value(QStringLiteral("bom_id")), -1);
    bomId = bom >= 0 && !w.value(QStringLiteral("bom_id")).isNull() ? std::optional(bom) : std::nullopt;
    const QVariant name = w.value(QStringLiteral("bom_name"));
    bomName = name.isNull() ? std::nullopt : std::optional(name.toString());
    const QVariant s = w.value(QStringLiteral("status"));
    status = s.isNull() ? QStringLiteral("Draft") : s.toString();
    // Only the first ten characters are parsed, so "2024-05-01T10:30:00" and "2024-05-01" both
    // give 1 May 2024. A null column gives an empty string and thus an invalid date.
    const QDate start = QDate::fromString(w.value(QStringLiteral("start_date")).toString().left(10), Qt::ISODate);
    if (start.isValid())
        startDate = start;
    const QDate end = QDate::fromString(w.value(QStringLiteral("expected_end_date")).toString().left(10), Qt::ISODate);
    expectedEndDate = end.isValid() ? std::optional(end) : std::nullopt;
}

// With an end date of 10 May, choosing 12 May as the start moves the end to 12 May, while choosing
// 8 May leaves it alone. An unset end date stays unset.
void WorkOrderFormScreenState::setStartDate(const QDate& date)
{
    startDate = date;
    if (expectedEndDate && *expectedEndDate < date)
        expectedEndDate = date;
}

// The id is filled in only when an existing row is passed; for a new order it keeps the entry's
// own default. The target is still the typed text here and becomes a number through Bounds::typed.
// bomName is left out because it serves only the display.
Manufacturing::WorkOrderEntry WorkOrderFormScreenState::entry(const std::optional<Row>& workOrder) const
{
    Manufacturing::WorkOrderEntry e;
    if (workOrder)
        e.id = Format::readInt(workOrder->value(QStringLiteral("id")), 0);
    e.number = number;
    e.bomId = bomId;
    e.targetQuantity = Bounds::typed(target);
    e.status = status;
    e.startDate = startDate;
    e.expectedEndDate = expectedEndDate;
    return e;
}

WorkOrderFormScreen::WorkOrderFormScreen(std::optional<Row> workOrder, QWidget* parent)
    : QWidget(parent), m_workOrder(std::move(workOrder))
{
    setObjectName(QStringLiteral("workOrderFormScreen"));
    // Today is the starting value, and initializeFrom replaces it only if the row holds a valid
    // start date. Both steps must come before the cards are built, since those copy m_state into
    // their fields.
    m_state.startDate = Clock::now().date();
    if (m_workOrder)
        m_state.initializeFrom(*m_workOrder);
    const bool editing = m_workOrder.has_value();
    m_frame = new FormFrame(QString(), false, 800);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(
        m_frame, QStringLiteral("Manufacturing Orders"),
        new CustomAppBar(editing ? QStringLiteral("Edit Work Order") : QStringLiteral("Create Work Order"), {}, true),
        nullptr, this));

    addDetailsCard();
    addTimelineCard();
    m_frame->addButtonRight(m_frame->saveButton(
        editing ? QStringLiteral("UPDATE WORK ORDER") : QStringLiteral("SAVE WORK ORDER"), [this] { saveWorkOrder(); },
        250, 48));
    m_frame->column()->addStretch();
    // Comes last because its completion handler works on m_frame; the form is already built while
    // the BOM choices load.
    fetchDependencies();
}

// The order's number and status, its bill of materials and the quantity to make.
void WorkOrderFormScreen::addDetailsCard()
{
    QVBoxLayout* col = nullptr;
    QFrame* details = CatalogueWidgets::formCard(QStringLiteral("Order Details"), &col);
    FormField* number = m_frame->lineEdit(QStringLiteral("woNumberController"), QStringLiteral("Work Order No. (Auto if blank)"),
                                          QStringLiteral("tag"), m_state.number);
    FormField* status = m_frame->comboBox(QStringLiteral("status"), QStringLiteral("Status"),
                                          WorkOrderFormScreenState::statusOptions(), m_state.status);
    col->addWidget(DocumentWidgets::pair(number, status, 3, 2, 16));
    m_bomBox = m_frame->pickBox(QStringLiteral("bomSelector"), QStringLiteral("Bill of Materials"),
                                QStringLiteral("Select Bill of Materials (BOM)..."), [this] { openBomSearch(); },
                                QStringLiteral("account_tree"));
    // When editing, the box shows the name stored in the row, so it does not have to wait for the
    // BOM list to load.
    FormFrame::pickBoxOf(m_bomBox)->setValue(m_state.bomName);
    col->addWidget(m_bomBox);
    FormField* target = m_frame->lineEdit(QStringLiteral("targetQtyController"), QStringLiteral("Target Production Quantity"),
                                          QStringLiteral("inventory_2"), m_state.target);
    target->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    col->addWidget(target);
    m_frame->addWidget(details);

    // These handlers are connected after the fields received their initial values. From here on
    // m_state follows every change, which matters because the target check and entry() read the
    // state and not the widgets.
    connect(number->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.number = t; });
    connect(target->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.target = t; });
    connect(status->comboBox(), &QComboBox::currentTextChanged, this, [this](const QString& t) { m_state.status = t; });
    m_frame->addCheck(target, [this] { return Manufacturing::targetProblem(m_state.target); });
}

namespace {
// Builds a date field without a date, limited to 1 January 2000 through 1 January 2100. The object
// name is what distinguishes the start field from the end field.
DateField* workOrderDate(const QString& name)
{
    auto* d = new DateField(QDate());
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    return d;
}

QWidget* workOrderLabelled(const QString& label, QWidget* w)
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(label));
    v->addWidget(w);
    return box;
}
} // namespace

void WorkOrderFormScreen::addTimelineCard()
{
    QVBoxLayout* timeCol = nullptr;
    QFrame* timeline = CatalogueWidgets::formCard(QStringLiteral("Timeline & Scheduling"), &timeCol);
    m_start = workOrderDate(QStringLiteral("startDate"));
    m_end = workOrderDate(QStringLiteral("expectedEndDate"));
    timeCol->addWidget(DocumentWidgets::pair(workOrderLabelled(QStringLiteral("Start Date"), m_start),
                                             workOrderLabelled(QStringLiteral("Expected End Date"), m_end), 1, 1, 16));
    m_frame->addWidget(timeline);
    showDates();

    // Picking a start date may also move the end date, so the state applies that rule first and
    // showDates then redraws both fields.
    connect(m_start, &DateField::dateChosen, this, [this](const QDate& d) {
        m_state.setStartDate(d);
        showDates();
    });
    connect(m_end, &DateField::dateChosen, this, [this](const QDate& d) {
        m_state.expectedEndDate = d;
        showDates();
    });
}

// Copies both dates from the state to the fields, so it must run after each change to either one.
// An unset end date is passed as a null QDate, for which the placeholder is prepared.
void WorkOrderFormScreen::showDates()
{
    m_start->setDate(m_state.startDate);
    m_end->setDate(m_state.expectedEndDate.value_or(QDate()));
    // Unset: "Not Set" and its icon muted; the calendar opens at the start date.
    m_end->setPlaceholder(QStringLiteral("Not Set"), m_state.startDate);
    m_end->setIcon(QStringLiteral("calendar_today"), m_state.expectedEndDate ? Brand::green : Theme::mutedText());
}

// The query runs through LocalDatabaseService, and its result is handled in the whenFinished
// callback tied to this widget. If the load fails, m_boms keeps what it held before, and the
// loading state is cleared in both cases so that the form does not stay blocked.
void WorkOrderFormScreen::fetchDependencies()
{
    auto future = LocalDatabaseService::instance().run([](DatabaseHandle& db) { return Manufacturing::loadBomChoices(db); });
    whenFinished(this, future, [this](QFuture<Rows> f) {
        if (auto boms = valueOf(f, QStringLiteral("Error fetching offline BOMs: ")))
            m_boms = std::move(*boms);
        m_frame->setLoading(false);
    });
}

void WorkOrderFormScreen::openBomSearch()
{
    // m_boms is filled by fetchDependencies, and with nothing to choose from the user gets a
    // message instead of an empty picker.
    if (m_boms.isEmpty()) {
        Notice::error(this, QStringLiteral("No BOMs available. Please create a BOM first."));
        return;
    }
    SearchableListModal::Options o;
    o.title = QStringLiteral("Select Bill of Materials");
    o.items = m_boms;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.searchKeys = {QStringLiteral("name")};
    o.searchHint = QStringLiteral("Search here...");
    o.subtitleBuilder = [](const Row& r) -> std::optional<QString> {
        const QVariant fg = r.value(QStringLiteral("finished_good_name"));
        return QStringLiteral("Finished Good: ") + (fg.isNull() ? QStringLiteral("N/A") : fg.toString());
    };
    // The id goes to the saved entry and the name to the display, so both are set together;
    // changing one alone would show a different BOM from the one saved.
    o.onSelected = [this](const QVariant& id, const QString& text, const Row&) {
        m_state.bomId = Format::readInt(id, 0);
        m_state.bomName = text;
        FormFrame::pickBoxOf(m_bomBox)->setValue(text);
    };
    SearchableListModal::show(this, o);
}

// The checks run from the field rules to the BOM choice, and beginSave comes after them so that a
// rejected form returns before a save has begun. If beginSave refuses, nothing is written.
void WorkOrderFormScreen::saveWorkOrder()
{
    if (!m_frame->validate())
        return;
    if (!m_state.bomId) {
        Notice::error(this, QStringLiteral("Please select a Bill of Materials (BOM)."));
        return;
    }
    if (!m_frame->beginSave())
        return;
    // The entry and the tenant id are taken before the task starts and captured by value. The task
    // therefore touches neither the widgets nor m_state, and later typing cannot alter what is
    // being written.
    const Manufacturing::WorkOrderEntry entry = m_state.entry(m_workOrder);
    const qint64 tenant = Preferences::currentTenantId();
    m_frame->finishSave(LocalDatabaseService::instance().run([entry, tenant](DatabaseHandle& db) {
                            return Manufacturing::saveWorkOrder(db, entry, tenant);
                        }),
                        QStringLiteral("Saved successfully"));
}

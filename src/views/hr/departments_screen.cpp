/*
 * Shows the two staff lists side by side as tabs and keeps them fresh after an edit. One builder
 * makes both lists and differs only by the list kind it is given, which picks the texts, icons and
 * the half of the loaded masters to show. A single sheet handles adding and editing, and its
 * callback reloads both lists together. The two loads finish independently, so a pending count and
 * a failure flag shared by their handlers merge them into one notice and one finished signal.
 */
#include "views/hr/departments_screen.h"

#include "services/async.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/hr/hr_widgets.h"
#include "views/hr/staff_name_sheet.h"
#include "widgets/form_frame.h"
#include "ui/notice.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"
#include "widgets/register_table.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using HrService::StaffList;

QString DepartmentsScreen::idLine(StaffList list, const Row& row)
{
    return (list == StaffList::Departments ? QStringLiteral("Dept ID: ") : QStringLiteral("Role ID: "))
        + fieldText(row, QStringLiteral("id"));
}

DepartmentsScreen::DepartmentsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("departmentsScreen"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setDocumentMode(true);
    m_departments = makeList(StaffList::Departments);
    m_designations = makeList(StaffList::Designations);
    // Each list is a column of cards, at most 900 wide, centred.
    m_tabs->addTab(CatalogueWidgets::centred(m_departments, 900), QStringLiteral("Departments"));
    m_tabs->addTab(CatalogueWidgets::centred(m_designations, 900), QStringLiteral("Designations (Roles)"));

    // The form is chosen when the button is pressed, not when it is built, so one button serves
    // both tabs.
    auto* fab = RegisterFrame::floatingButton(QString(), [this] {
        if (m_tabs->currentIndex() == 0)
            showDepartmentForm();
        else
            showDesignationForm();
    });
    fab->setObjectName(QStringLiteral("add"));
    fab->setToolTip(QStringLiteral("Add Department"));
    // The button is the context object of this connection, so the connection ends with the button
    // and the captured pointer is not used after it is gone.
    connect(m_tabs, &QTabWidget::currentChanged, fab, [fab](int tab) {
        fab->setToolTip(tab == 0 ? QStringLiteral("Add Department") : QStringLiteral("Add Designation / Role"));
    });
    RegisterFrame::mount(this, m_tabs, QStringLiteral("Departments & Roles"), QStringLiteral("Departments & Roles"), fab);
    // Loading starts last, when both lists exist and their finished handlers are connected; an
    // earlier start would use list pointers that are not yet set.
    fetchData();
}

// Builds one list and wires it up, but loads nothing itself; fetchData() does that for both. The
// returned frame must be stored in its member before fetchData() runs.
RegisterFrame* DepartmentsScreen::makeList(StaffList list)
{
    const bool departments = list == StaffList::Departments;
    auto* frame = new RegisterFrame;
    frame->setObjectName(departments ? QStringLiteral("departmentsList") : QStringLiteral("designationsList"));
    // Hiding the parent rather than the field itself takes away everything that sits around the
    // search field too.
    frame->searchField()->parentWidget()->hide();
    frame->setEmptyText(departments ? QStringLiteral("No departments found.\nTap + to add one.")
                                    : QStringLiteral("No designations found.\nTap + to add one."),
                        departments ? QStringLiteral("domain") : QStringLiteral("badge"));
    frame->setColumns(
        {{departments ? QStringLiteral("Department") : QStringLiteral("Designation")}, {QString(), false, 60, 60}},
        [this, list, departments](const Row& row, int column) -> RegisterCell {
            if (column == 0) {
                // Only a null name becomes "Unnamed"; an empty string is shown as it is.
                const QVariant name = row.value(QStringLiteral("name"));
                return RegisterCell::twoLines(name.isNull() ? QStringLiteral("Unnamed") : name.toString(),
                                              idLine(list, row), Theme::mutedText());
            }
            // The row is captured by value, because the button's action runs long after this cell
            // function and its row reference are gone.
            return RegisterCell::buttons({{QStringLiteral("edit"),
                                           departments ? QStringLiteral("Edit Department")
                                                       : QStringLiteral("Edit Designation"),
                                           RegisterFrame::editColor(), [this, list, row] { showSheet(list, row); }}});
        });
    frame->setRowHeight(64 + RegisterDelegate::kCardGap);
    frame->setCardRows(true);
    frame->setRowActivated([this, list](const Row& row) { showSheet(list, row); });

    // Shared by the loader, which sets it on the database thread, and the finished handler below,
    // hence the atomic. Each list has its own flag.
    auto failed = std::make_shared<std::atomic_bool>(false);
    frame->setLoader(HrWidgets::guardedLoader(
                         [departments](DatabaseHandle& db) {
                             // The service returns both masters in one call, and each list keeps
                             // only its own half.
                             const HrService::StaffMasters m = HrService::loadStaffMasters(db);
                             return departments ? m.departments : m.designations;
                         },
                         QStringLiteral("Error fetching HRM data locally: "), failed),
                     QStringLiteral("Error fetching HRM data locally: "));
    connect(frame, &RegisterFrame::loadFinished, this, [this, failed] {
        // One notice per load of both lists, whichever of them failed.
        m_loadFailed = m_loadFailed || failed->load();
        // fetchData() sets the count to 2: the first list to finish leaves 1 and returns, the
        // second leaves 0 and goes on. A list reloaded by itself takes 0 to -1, which also goes
        // on, and the next line brings the count back to 0.
        if (--m_pending > 0)
            return;
        m_pending = 0;
        if (m_loadFailed)
            Notice::error(this, QString::fromLatin1(HrService::kLoadMastersFailed));
        // Cleared before the signal, so a slot that calls fetchData() at once starts from clean
        // state and nothing here overwrites it afterwards.
        m_loadFailed = false;
        emit loadFinished();
    });
    return frame;
}

void DepartmentsScreen::fetchData()
{
    // The count and the flag are set before either reload starts, so that each finish is counted
    // against this round.
    m_pending = 2;
    m_loadFailed = false;
    m_departments->reload();
    m_designations->reload();
}

void DepartmentsScreen::showDepartmentForm(const std::optional<Row>& department)
{
    showSheet(StaffList::Departments, department);
}

void DepartmentsScreen::showDesignationForm(const std::optional<Row>& designation)
{
    showSheet(StaffList::Designations, designation);
}

void DepartmentsScreen::showSheet(StaffList list, const std::optional<Row>& row)
{
    // The callback holds a guarded pointer because the sheet may report back after this screen has
    // been destroyed; the reload is then skipped. Both lists are reloaded whichever one was
    // edited.
    auto* sheet = new StaffNameSheet(list, row, [self = QPointer<DepartmentsScreen>(this)] {
        if (self)
            self->fetchData();
    }, this);
    sheet->open();
}

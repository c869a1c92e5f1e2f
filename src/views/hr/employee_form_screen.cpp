/*
 * Edits one employee through a working copy of the entries. The constructor fills that copy,
 * either from the register row or with defaults, builds the fields from it, and then loads the
 * users, departments and designations in the background. Typed fields write each change straight
 * into the copy, while the three pick boxes store only an id and have their shown name looked up
 * again from the loaded rows. Saving validates the copy, not the widgets, and hands a snapshot of
 * it to the database task.
 */
#include "views/hr/employee_form_screen.h"

#include "services/async.h"
#include "services/bounds.h"
#include "services/clock.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Carries the three lists out of one database task, so the form receives them together or not at
// all.
struct Dependencies {
    Rows users;
    Rows departments;
    Rows designations;
};

// Looks up the name for a chosen id with a linear search, first match first. Both "nothing chosen"
// and "id not in these rows" give no value, so callers cannot tell the two apart.
std::optional<QString> nameOf(const Rows& rows, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    for (const Row& r : rows) {
        // Ids are compared as text, so a stored 4 matches a chosen 4 through "4" == "4" whatever
        // type the row's value has.
        if (HrService::idText(r.value(QStringLiteral("id"))) == QString::number(*id))
            return fieldText(r, QStringLiteral("name"));
    }
    return std::nullopt;
}

} // namespace

Rows EmployeeFormScreen::userChoices(const Rows& users)
{
    // The first row carries a null id, which chooseUser() turns into no linked user. The given
    // rows follow in their own order.
    Rows out{Row{{"id", QVariant()}, {"name", QStringLiteral("-- No Login --")}}};
    out.append(users);
    return out;
}

EmployeeFormScreen::EmployeeFormScreen(std::optional<Row> employee, QWidget* parent)
    : QWidget(parent), m_employee(std::move(employee))
{
    setObjectName(QStringLiteral("employeeFormScreen"));
    const QDate today = Clock::now().date();
    // The entries must be filled before the cards are built, because the fields take their
    // starting text from them. The same date serves the defaults here and the range of the joining
    // date below.
    m_entries = m_employee ? HrService::entriesFromRegisterRow(*m_employee, today) : HrService::newEmployeeEntries(today);

    m_frame = new FormFrame(QString(), false, 900);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(
        m_frame, QStringLiteral("Employees"),
        new CustomAppBar(m_employee ? QStringLiteral("Edit Employee") : QStringLiteral("Add Employee"), {}, true),
        nullptr, this));

    addProfileCard(today);
    addButtonsCard();
    m_frame->column()->addStretch();
    // The lists are still empty here, so an employee's stored ids find no names yet;
    // fetchDependencies() calls this again once the rows have arrived.
    showChoices();
    fetchDependencies();
}

namespace {
// Fields side by side inside the profile card.
void employeeFieldRow(QVBoxLayout* col, const QList<QWidget*>& fields)
{
    // The layout has no parent until it is added to the column below, which then takes ownership.
    // All fields share the width equally through the same stretch of 1.
    auto* line = new QHBoxLayout;
    line->setSpacing(16);
    for (QWidget* f : fields)
        line->addWidget(f, 1, Qt::AlignTop);
    col->addLayout(line);
}
} // namespace

// Builds the card from m_entries and then connects each field back to it. The connections come
// after the starting values are set, so building the form does not write to the entries.
void EmployeeFormScreen::addProfileCard(const QDate& today)
{
    // Filled in by formCard(), which hands back the card and, through this pointer, the column the
    // fields go into.
    QVBoxLayout* col = nullptr;
    QFrame* card = CatalogueWidgets::formCard(QStringLiteral("Employee Profile"), &col);
    m_name = m_frame->lineEdit(QStringLiteral("nameController"),
                               QStringLiteral("Employee Name (Required if no login linked)"), QStringLiteral("person"),
                               m_entries.name);
    m_name->lineEdit()->setPlaceholderText(QStringLiteral("Enter full name..."));
    col->addWidget(m_name);

    m_user = m_frame->pickBox(QStringLiteral("userId"), QStringLiteral("Link to System User"),
                              QStringLiteral("-- No Login --"), [this] {
                                  // The rows are put together on each tap, so the picker shows the
                                  // users loaded by then and not the empty list present at build
                                  // time.
                                  m_frame->openPicker(QStringLiteral("Link to System User"), userChoices(m_users),
                                                      [this](const QVariant& id, const QString& name) { chooseUser(id, name); });
                              },
                              QStringLiteral("link"));
    FormField* code = m_frame->lineEdit(QStringLiteral("empCodeController"), QStringLiteral("Employee Code"),
                                        QStringLiteral("tag"), m_entries.code);
    code->lineEdit()->setPlaceholderText(QStringLiteral("Auto-generate"));
    employeeFieldRow(col, {m_user, code});
    addPlacementRow(col);

    // The date as text with its calendar icon; a tap opens the picker.
    m_joining = new DateField(m_entries.joiningDate);
    m_joining->setObjectName(QStringLiteral("joiningDate"));
    m_joining->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Limits the picker to the service's earliest and latest joining dates, the latter worked out
    // from today's date.
    m_joining->setRange(HrService::earliestJoiningDate(), HrService::latestJoiningDate(today));
    auto* joining = new FormField(QStringLiteral("Joining Date"), m_joining);
    FormField* salary = m_frame->lineEdit(QStringLiteral("salaryController"), QStringLiteral("Salary"),
                                          QStringLiteral("currency_rupee"), m_entries.salary);
    salary->lineEdit()->setPlaceholderText(QStringLiteral("0"));
    salary->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    FormField* status = m_frame->comboBox(QStringLiteral("statusController"), QStringLiteral("Status"),
                                          {QStringLiteral("Active"), QStringLiteral("Inactive")}, m_entries.status);
    employeeFieldRow(col, {joining, salary, status});
    m_frame->addWidget(card);

    // From here on m_entries follows every keystroke, and the checks and the save read only
    // m_entries. A field without such a connection would be shown but not saved.
    connect(m_name->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_entries.name = t; });
    connect(code->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_entries.code = t; });
    connect(salary->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_entries.salary = t; });
    connect(m_joining, &DateField::dateChosen, this, [this](const QDate& d) { m_entries.joiningDate = d; });
    connect(status->comboBox(), &QComboBox::currentTextChanged, this, [this](const QString& t) { m_entries.status = t; });
    // An empty string means no complaint. Only the missing name is reported at the field; the
    // missing department and designation belong to no single field and are handled in
    // saveEmployee().
    m_frame->addCheck(m_name, [this] {
        return HrService::checkEmployee(m_entries) == HrService::EmployeeProblem::NameRequired
            ? QString::fromLatin1(HrService::kNameRequired)
            : QString();
    });
    // Checks the typed text itself, as the salary stays text in the entries until it is saved.
    m_frame->addCheck(salary, [this] { return Bounds::amountText(m_entries.salary); });
}

// The department and the designation, each chosen from its master list.
void EmployeeFormScreen::addPlacementRow(QVBoxLayout* col)
{
    // Works like the user box: the member list is read at the moment of the tap, so rows that
    // arrive after the form was built are offered.
    m_department = m_frame->pickBox(QStringLiteral("departmentId"), QStringLiteral("Department"), QStringLiteral("Select..."),
                                    [this] {
                                        m_frame->openPicker(QStringLiteral("Department"), m_departments,
                                                            [this](const QVariant& id, const QString&) {
                                                                // Only the id is kept. The picked name is ignored,
                                                                // because showChoices() finds it again from the same
                                                                // rows, which keeps the shown name and the stored id
                                                                // in step.
                                                                m_entries.departmentId = idFromText(id);
                                                                showChoices();
                                                            });
                                    },
                                    QStringLiteral("domain"));
    m_designation = m_frame->pickBox(QStringLiteral("designationId"), QStringLiteral("Designation"),
                                     QStringLiteral("Select..."),
                                     [this] {
                                         m_frame->openPicker(QStringLiteral("Designation"), m_designations,
                                                             [this](const QVariant& id, const QString&) {
                                                                 m_entries.designationId = idFromText(id);
                                                                 showChoices();
                                                             });
                                     },
                                     QStringLiteral("badge"));
    employeeFieldRow(col, {m_department, m_designation});
}

void EmployeeFormScreen::addButtonsCard()
{
    m_frame->addCancelAndSave(QStringLiteral("SAVE EMPLOYEE"), [this] { saveEmployee(); }, 52);
}

// Runs all reads in one database task and delivers the result back to this screen. The form is
// marked as loading for as long as that takes.
void EmployeeFormScreen::fetchDependencies()
{
    m_frame->setLoading(true);
    whenFinished(this, LocalDatabaseService::instance().run([](DatabaseHandle& db) {
        Dependencies d;
        // A database without this table is accepted: the user list stays empty and the picker then
        // offers only "-- No Login --".
        if (db.tableExists(QStringLiteral("users")))
            d.users = db.querySql(QStringLiteral("SELECT id, name FROM users ORDER BY id DESC"));
        const HrService::StaffMasters masters = HrService::loadStaffMasters(db);
        d.departments = masters.departments;
        d.designations = masters.designations;
        return d;
    }),
                 [this](QFuture<Dependencies> done) {
                     // When the task failed there is no value, the error goes out under the given
                     // prefix, and the three lists stay as they were. The steps after this block
                     // run either way, so a failed read does not leave the form loading.
                     if (const auto d = valueOf(done, QStringLiteral("Error fetching local master data: "))) {
                         m_users = d->users;
                         m_departments = d->departments;
                         m_designations = d->designations;
                     }
                     // Now that the rows are here, the ids the employee already had can be shown
                     // as names.
                     showChoices();
                     m_frame->setLoading(false);
                     emit dependenciesLoaded();
                 });
}

// Redraws all three boxes from the entries, so any change of an id needs just this one call. An id
// whose row is missing shows no name, but it stays in m_entries and is saved unchanged.
void EmployeeFormScreen::showChoices()
{
    FormFrame::pickBoxOf(m_user)->setValue(nameOf(m_users, m_entries.userId));
    FormFrame::pickBoxOf(m_department)->setValue(nameOf(m_departments, m_entries.departmentId));
    FormFrame::pickBoxOf(m_designation)->setValue(nameOf(m_designations, m_entries.designationId));
}

void EmployeeFormScreen::chooseUser(const QVariant& id, const QString& name)
{
    m_entries.userId = idFromText(id);
    // Linking a user fills the name; "-- No Login --" leaves it as typed.
    if (m_entries.userId)
        m_name->lineEdit()->setText(name);
    showChoices();
}

// Goes from the field checks to the department and designation check and only then begins the
// save, so neither early return leaves a save begun.
void EmployeeFormScreen::saveEmployee()
{
    if (!m_frame->validate())
        return;
    // This problem gets a notice rather than a mark at a field, since it concerns two boxes at
    // once.
    if (HrService::checkEmployee(m_entries) == HrService::EmployeeProblem::DepartmentAndDesignation) {
        Notice::error(this, QString::fromLatin1(HrService::kSelectDepartmentAndDesignation));
        return;
    }
    if (!m_frame->beginSave())
        return;
    // Stays empty for a new employee; this is what tells the service to add a row or change the
    // existing one.
    std::optional<qint64> editId;
    if (m_employee)
        editId = idFromText(m_employee->value(QStringLiteral("id")));
    // The task runs on the database thread, so it gets copies of the entries, id and tenant and
    // touches no member of the screen. Typing after this point does not change what is being
    // saved.
    const HrService::EmployeeEntries entries = m_entries;
    const qint64 tenant = Preferences::currentTenantId();
    m_frame->finishSave(LocalDatabaseService::instance().run([=](DatabaseHandle& db) {
        return HrService::saveEmployee(db, entries, editId, tenant);
    }),
                        QStringLiteral("Saved successfully"));
}

/*
 * Registers the department, employee, attendance and payroll screens, with sheets and dialogs
 * opened by prepare. Most filled pictures share seedStaff, whose fixed ids let the handwritten
 * rows further down refer to the same people and departments. Entries without a seed show the
 * screens on the bare template. Where prepare takes several steps, their order decides what ends
 * up in the picture.
 */
#include "tools/gallery/gallery.h"

#include "services/clock.h"
#include "views/hr/attendance_screen.h"
#include "views/hr/departments_screen.h"
#include "views/hr/employee_form_screen.h"
#include "views/hr/employees_screen.h"
#include "views/hr/payroll_screen.h"

#include <QComboBox>
#include <QTabWidget>

namespace {

// Equal to the default in GalleryEntry at present, so naming it changes nothing until one of the
// two is edited. It must stay above the registrations that copy it.
const QList<QSize> kSizes = {QSize(1280, 720), QSize(480, 800)};

void seedStaff(DatabaseHandle& db)
{
    // Ids are set explicitly here and for designations and employees, because the calls below
    // refer to them by number. The template must not hold rows with the same ids.
    db.insertRow("departments", {{"id", 1}, {"name", "Production"}});
    db.insertRow("departments", {{"id", 2}, {"name", "Accounts"}});
    db.insertRow("departments", {{"id", 3}, {"name", "Dispatch & Stores"}});
    db.insertRow("designations", {{"id", 1}, {"name", "Mill Supervisor"}});
    db.insertRow("designations", {{"id", 2}, {"name", "Accountant"}});
    db.insertRow("designations", {{"id", 3}, {"name", "Loader"}});
    // The arguments after the code are department id, then designation id; both are plain ints, so
    // swapping them would compile. The joining date is the same for everyone.
    auto employee = [&db](int id, const char* name, const char* code, int dept, int desig, double salary,
                          const char* status) {
        db.insertRow("employees", {{"id", id}, {"name", name}, {"emp_code", code}, {"department_id", dept},
                                   {"designation_id", desig}, {"basic_salary", salary}, {"joining_date", "2023-04-01"},
                                   {"status", status}});
    };
    employee(1, "Ram Kumar Yadav", "EMP-001", 1, 1, 30000, "Active");
    employee(2, "Sunita Devi", "EMP-002", 2, 2, 25000, "Active");
    employee(3, "Harpreet Singh", "EMP-003", 3, 3, 14000, "Active");
    // Covers an employee who is inactive and whose code is an empty string.
    employee(4, "Mohd. Salim", "", 3, 3, 13500, "Inactive");
    // The lower-case status is deliberate test data: it shows how a screen treats a spelling that
    // differs from "Active" in case alone.
    employee(5, "Kavita Sharma", "EMP-005", 1, 3, 15000, "active");
    const QDate today = Clock::now().date();
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Employees 1 and 4 get no row, so the day also has people whose attendance is not marked.
    db.insertRow("attendance", {{"employee_id", 2}, {"date", day}, {"status", "Absent"}});
    db.insertRow("attendance", {{"employee_id", 3}, {"date", day}, {"status", "Half Day"}});
    db.insertRow("attendance", {{"employee_id", 5}, {"date", day}, {"status", "Leave"}});
    db.insertRow("accounts", {{"name", "Cash in Hand"}, {"type", "Cash"}, {"current_balance", 150000.0}});
    db.insertRow("accounts", {{"name", "HDFC Current A/c"}, {"type", "Bank"}, {"current_balance", 420000.0}});
    // Net salary is worked out here, so a payslip's parts and total agree: 30,000 + 1,000 - 2,000
    // = 29,000 for employee 1. Month and year follow the clock, so the payslips belong to the
    // month of the run.
    auto payslip = [&db, today](int employeeId, double basic, double allow, double ded, const char* status) {
        db.insertRow("payroll", {{"employee_id", employeeId}, {"month", today.month()}, {"year", today.year()},
                                 {"basic_pay", basic}, {"allowances", allow}, {"deductions", ded},
                                 {"net_salary", basic + allow - ded}, {"payment_status", status}});
    };
    payslip(1, 30000, 1000, 2000, "Pending");
    // The deduction is one thirtieth of 25,000, which leaves 24,166.67 and puts paise into the
    // picture.
    payslip(2, 25000, 0, 833.33, "Paid");
    payslip(3, 14000, 500, 0, "Pending");
}

// Repeats employee 1 of seedStaff by hand. Change both together, or the form will show something
// other than the stored row.
Row editedEmployee()
{
    return {{"id", 1},           {"name", "Ram Kumar Yadav"}, {"user_name", "Ram Kumar Yadav"},
            {"emp_code", "EMP-001"}, {"department_id", 1},     {"designation_id", 1},
            {"basic_salary", 30000.0}, {"joining_date", "2023-04-01"}, {"status", "Active"}};
}

} // namespace

KESTRO_GALLERY({.name = "hr_departments", .make = [] { return new DepartmentsScreen; }, .sizes = kSizes, .seed = seedStaff});
KESTRO_GALLERY({.name = "hr_departments_empty", .make = [] { return new DepartmentsScreen; }});
// The same screen as hr_departments, switched to its second tab; tab indexes start at 0.
KESTRO_GALLERY({.name = "hr_designations",
                .make = [] { return new DepartmentsScreen; },
                .seed = seedStaff,
                .prepare = [](QWidget* s) { static_cast<DepartmentsScreen*>(s)->tabs()->setCurrentIndex(1); }});
KESTRO_GALLERY({.name = "hr_department_sheet",
                .make = [] { return new DepartmentsScreen; },
                .sizes = kSizes,
                .seed = seedStaff,
                .prepare = [](QWidget* s) {
                    // Passing a row opens the form on an existing department; its id and name
                    // match the first one seeded.
                    static_cast<DepartmentsScreen*>(s)->showDepartmentForm(Row{{"id", 1}, {"name", "Production"}});
                }});
KESTRO_GALLERY({.name = "hr_employees", .make = [] { return new EmployeesScreen; }, .sizes = kSizes, .seed = seedStaff});
KESTRO_GALLERY({.name = "hr_employees_empty", .make = [] { return new EmployeesScreen; }});
// Seeded even though the form is blank, so that departments and designations exist in the database
// to choose from.
KESTRO_GALLERY({.name = "hr_employee_form_new", .make = [] { return new EmployeeFormScreen; }, .sizes = kSizes, .seed = seedStaff});
KESTRO_GALLERY({.name = "hr_employee_form_edit",
                .make = [] { return new EmployeeFormScreen(editedEmployee()); },
                .seed = seedStaff});
KESTRO_GALLERY({.name = "hr_attendance",
                .make = [] { return new AttendanceScreen; },
                .sizes = {QSize(1280, 720), QSize(1600, 900), QSize(480, 800)},
                .seed = seedStaff});
KESTRO_GALLERY({.name = "hr_attendance_empty", .make = [] { return new AttendanceScreen; }});
KESTRO_GALLERY({.name = "hr_payroll", .make = [] { return new PayrollScreen; }, .sizes = {QSize(1280, 720), QSize(1024, 768), QSize(480, 800)},
                .seed = seedStaff});
KESTRO_GALLERY({.name = "hr_payroll_empty", .make = [] { return new PayrollScreen; }});
KESTRO_GALLERY({.name = "hr_payroll_generate",
                .make = [] { return new PayrollScreen; },
                .sizes = kSizes,
                .seed = seedStaff,
                .prepare = [](QWidget* s) {
                    static_cast<PayrollScreen*>(s)->showGenerateModal();
                    // Searched from the window, as the dialog need not be a child of the screen.
                    // The modal has to be open first, and if the box is not found the picture is
                    // taken without a choice. Index 1 is the second item.
                    if (auto* box = s->window()->findChild<QComboBox*>(QStringLiteral("employeeId")))
                        box->setCurrentIndex(1);
                }});
KESTRO_GALLERY({.name = "hr_payroll_pay",
                .make = [] { return new PayrollScreen; },
                .sizes = kSizes,
                .seed = seedStaff,
                .prepare = [](QWidget* s) {
                    auto* screen = static_cast<PayrollScreen*>(s);
                    // The amount equals the seeded net salary of employee 1, but the month and
                    // year are fixed, so they stay the same whatever the day of the run.
                    screen->showPayModal(Row{{"id", 1}, {"name", "Ram Kumar Yadav"}, {"net_salary", 29000.0},
                                             {"month", 3}, {"year", 2025}});
                }});
KESTRO_GALLERY({.name = "hr_designation_sheet_new",
                .make = [] { return new DepartmentsScreen; },
                .seed = seedStaff,
                .prepare =
                    [](QWidget* s) {
                        auto* screen = static_cast<DepartmentsScreen*>(s);
                        // The tab is switched before the form opens, so the sheet lies over the
                        // designations. No row is passed, unlike in hr_department_sheet, so the
                        // form starts blank.
                        screen->tabs()->setCurrentIndex(1);
                        screen->showDesignationForm();
                    }});
// Like the other prepare calls, pickDate has to return with its sheet still open: the second
// settle and the grab come after it.
KESTRO_GALLERY({.name = "hr_attendance_date_sheet",
                .make = [] { return new AttendanceScreen; },
                .seed = seedStaff,
                .prepare = [](QWidget* s) { static_cast<AttendanceScreen*>(s)->pickDate(); }});

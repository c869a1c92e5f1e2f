/*
 * Lists the employees as searchable cards and opens the form for adding or editing one. The
 * constructor sets up the register frame completely, with its search texts, card layout, loader
 * and failure notice, and only then starts the first load. Reading happens on the database thread
 * through a guarded loader, which leaves its outcome in a shared flag that the finished handler
 * checks. A tap on a card and the add button both end in the same method, with and without a row.
 */
#include "views/hr/employees_screen.h"

#include "services/hr_service.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/hr/employee_form_screen.h"
#include "views/hr/hr_widgets.h"
#include "widgets/catalogue_widgets.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "widgets/register_frame.h"
#include "widgets/register_table.h"

#include <QLineEdit>
#include <QPushButton>

// Decides by the search text alone: any character, even a space, selects the "no match" message.
QString EmployeesScreen::emptyText(const QString& searchText)
{
    return searchText.isEmpty() ? QStringLiteral("No employees found.\nTap 'Add Staff' to create one.")
                                : QStringLiteral("No employees match your search.");
}

QString EmployeesScreen::codeText(const Row& row)
{
    // An empty string counts as a code and is shown blank; only a missing or null value gives
    // "N/A".
    const QVariant code = row.value(QStringLiteral("emp_code"));
    return code.isValid() && !code.isNull() ? code.toString() : QStringLiteral("N/A");
}

EmployeesScreen::EmployeesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("employeesScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search Name, Code, Role..."));
    // Gives the texts one row can be found by: name, code, department and designation. They are
    // read from the row and not from the drawn card, so the "N/A" put in for a missing code is not
    // searchable.
    m_frame->setSearchedTexts([](const Row& row) {
        const QVariant user = row.value(QStringLiteral("user_name"));
        // The linked user's name goes before the employee's own, so a row holding both is found by
        // the user's name only.
        const QVariant shown = user.isValid() && !user.isNull() ? user : row.value(QStringLiteral("emp_name"));
        return QStringList{shown.toString(), row.value(QStringLiteral("emp_code")).toString(),
                           row.value(QStringLiteral("dept_name")).toString(),
                           row.value(QStringLiteral("desig_name")).toString()};
    });
    m_frame->setEmptyText(emptyText(QString()), QStringLiteral("groups"));
    // The empty message depends on whether a search is on, so it is set again at every change of
    // the text.
    connect(m_frame->searchField(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_frame->setEmptyText(emptyText(text), QStringLiteral("groups")); });
    // A card of three lines: the name (its status chip at the right), the
    // role and the code. The whole card opens the employee.
    m_frame->setColumns({{QStringLiteral("Employee"), false, 220}, {QStringLiteral("Status"), true}},
                        [](const Row& row, int column) -> RegisterCell {
                            // Column 1 is the status chip; everything below this branch builds the
                            // main cell. Whatever the service does not count as active is shown as
                            // "Inactive".
                            if (column == 1)
                                return HrService::isActiveStatus(row.value(QStringLiteral("status")))
                                    ? RegisterCell::chipOf(QStringLiteral("Active"), Brand::emerald)
                                    : RegisterCell::chipOf(QStringLiteral("Inactive"), Brand::red);
                            const QString name = HrService::displayName(row);
                            RegisterCell c = RegisterCell::badged(HrService::initials(name), name);
                            c.bold = true;
                            // One string holds both lower lines, split by the newline. A row with
                            // designation "Cashier", department "Sales" and code "E7" gives
                            // "Cashier • Sales" and, below it, "E7".
                            c.second = row.value(QStringLiteral("desig_name")).toString() + QStringLiteral(" • ")
                                       + row.value(QStringLiteral("dept_name")).toString() + QLatin1Char('\n')
                                       + codeText(row);
                            c.secondColor = Theme::mutedText();
                            // Two icons for the two lines, in the same order: the role line first,
                            // then the code line. Adding a line to the text above means adding an
                            // icon here.
                            c.secondIcons = {QStringLiteral("badge"), QStringLiteral("tag")};
                            return c;
                        });
    // 84 is for the card itself and the gap is added on top, so the height has to grow if the cell
    // gets another line.
    m_frame->setRowHeight(84 + RegisterDelegate::kCardGap);
    m_frame->setCardRows(true);
    // The tapped row goes to the form as it was loaded; the form does not read the employee again.
    m_frame->setRowActivated([this](const Row& row) { navigateToAddEditForm(row); });
    // Written on the database thread and read in the finished handler, so it is atomic, and shared
    // because both closures must keep it alive.
    auto failed = std::make_shared<std::atomic_bool>(false);
    m_frame->setLoader(HrWidgets::guardedLoader(&HrService::loadEmployeeRegister,
                                                QStringLiteral("Error fetching employees locally: "), failed),
                       QStringLiteral("Error fetching employees locally: "));
    // Connected before the first reload, so that a failure of that very load is also announced. A
    // later successful load clears the flag and no notice appears.
    connect(m_frame, &RegisterFrame::loadFinished, this, [this, failed] {
        if (failed->load())
            Notice::error(this, QString::fromLatin1(HrService::kLoadEmployeesFailed));
    });
    auto* fab = RegisterFrame::floatingButton(QStringLiteral("Add Staff"), [this] { navigateToAddEditForm(); });
    fab->setIcon(Icons::icon(QStringLiteral("person_add"), Qt::white, 20));
    // Search and cards in a column at most 900 wide, centred.
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 900), QStringLiteral("Employee Master"),
                         QStringLiteral("Employee Master"), fab);
    // The first load comes after the loader and the handler are in place.
    fetchEmployees();
}

void EmployeesScreen::fetchEmployees()
{
    m_frame->reload();
}

void EmployeesScreen::navigateToAddEditForm(const std::optional<Row>& employee)
{
    // The closure keeps its own copy of the row, so it does not depend on the caller's reference
    // when it builds the form.
    m_frame->pushForm(this, [employee] { return new EmployeeFormScreen(employee); });
}

/*
 * Shows the staff users in a five-column register and opens a form to add or edit one. The
 * constructor gives the register its columns, row action and loader, then hands fetchData to the
 * admin gate as a callback. fetchData reloads the rows and reads the roles in a separate database
 * job. openForm passes the form whatever roles have arrived by then.
 */
#include "views/admin/users_screen.h"

#include "services/admin/staff.h"
#include "services/async.h"
#include "services/local_db_service.h"
#include "ui/theme.h"
#include "views/admin/admin_gate.h"
#include "views/admin/user_form_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString UsersScreen::initial(const Row& user)
{
    // A missing or null name converts to an empty string, so it gets the same "U" as an empty one;
    // "ravi" gives "R".
    const QString name = user.value(QStringLiteral("name")).toString();
    return name.isEmpty() ? QStringLiteral("U") : name.left(1).toUpper();
}

UsersScreen::UsersScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("usersScreen"));
    m_frame = new RegisterFrame;
    m_frame->setEmptyText(QStringLiteral("No users found."), QStringLiteral("group"));
    m_frame->setColumns(
        {{QStringLiteral("User Details")}, {QStringLiteral("Email Address")}, {QStringLiteral("Assigned Role")},
         {QStringLiteral("Status")}, {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            // Worked out before the switch because both the badge colour in column 0 and the chip
            // in column 3 depend on it.
            const bool active = Staff::isActiveStatus(row.value(QStringLiteral("status")));
            switch (column) {
            case 0: {
                // Kept as a variant so that null can be told from empty: null reads "Unknown
                // User", while an empty string stays empty beside its "U" badge.
                const QVariant name = row.value(QStringLiteral("name"));
                RegisterCell cell = RegisterCell::badged(initial(row), name.isNull() ? QStringLiteral("Unknown User")
                                                                                     : name.toString());
                cell.leadColor = active ? Brand::emerald : Brand::muted;
                return cell;
            }
            case 1: {
                // Null, missing and empty addresses all become an empty string here and so all
                // show the dash.
                const QString email = row.value(QStringLiteral("email")).toString();
                return RegisterCell::plain(email.isEmpty() ? QStringLiteral("-") : email);
            }
            case 2: {
                const QVariant role = row.value(QStringLiteral("role_name"));
                return RegisterCell::iconText(QStringLiteral("admin_panel_settings"), Brand::indigo,
                                              role.isNull() ? QStringLiteral("None") : role.toString());
            }
            case 3:
                return active ? RegisterCell::chipOf(QStringLiteral("Active"), Brand::emerald)
                              : RegisterCell::chipOf(QStringLiteral("Inactive"), Brand::red);
            default:
                // The click handler holds its own copy of the row, so it does not rely on the
                // register keeping the row it was built from.
                return RegisterCell::buttons(
                    {{QStringLiteral("edit"), QStringLiteral("Edit User"), RegisterFrame::editColor(),
                      [this, row] { openForm(row); }}});
            }
        });
    m_frame->setRowActivated([this](const Row& row) { openForm(row); });
    // The actor is read once, while the screen is being built, and travels inside the loader;
    // later reloads list the users for that same actor.
    m_frame->setLoader(RegisterFrame::databaseLoader([actor = AdminAccess::Actor::signedIn()](DatabaseHandle& db) {
                           return Staff::listUsers(db, actor);
                       }),
                       QStringLiteral("Error fetching offline users: "));

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QLabel(QStringLiteral("System Users & Access Control"), body);
    strip->setObjectName(QStringLiteral("headerStrip"));
    // In line with the register under it, as far from the title bar as the register's own margin.
    strip->setContentsMargins(16, 16, 16, 0);
    strip->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    col->addWidget(strip);
    col->addWidget(m_frame, 1);
    QWidget* centred = CatalogueWidgets::centred(body, 1000);
    RegisterFrame::mount(this, centred, QStringLiteral("Staff & User Management"),
                         QStringLiteral("Staff & User Management"),
                         RegisterFrame::floatingButton(QStringLiteral("New User"), [this] { openForm(); }));
    AdminGate::guard(this, centred, [this] { fetchData(); });
}

void UsersScreen::fetchData()
{
    // The rows and the roles load independently and may finish in either order. A failed role read
    // leaves m_roles as it was.
    m_frame->reload();
    whenFinished(this, LocalDatabaseService::instance().run([](DatabaseHandle& db) { return Staff::listRoles(db); }), [this](QFuture<Rows> done) {
        if (auto roles = valueOf(done, QStringLiteral("Error fetching offline users: ")))
            m_roles = std::move(*roles);
    });
}

void UsersScreen::openForm(const std::optional<Row>& user)
{
    // The form factory captures copies, so a later fetch that replaces m_roles does not touch
    // them. Opened before the first roles arrive, the form gets an empty list.
    const Rows roles = m_roles;
    m_frame->pushForm(this, [roles, user] { return new UserFormScreen(roles, user); });
}

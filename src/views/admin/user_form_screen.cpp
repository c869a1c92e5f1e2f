/*
 * Edits one staff account, or a new one when no user row is given. startFrom turns the row into
 * m_start, the state the form opens with; the constructor fills the fields from it, and form()
 * lays the current input over a copy of it. The field checks and the save both go through form(),
 * so they judge and write the same reading of the fields. Roles and user are handed in by the
 * caller, and the database is used only for saving.
 */
#include "views/admin/user_form_screen.h"

#include "services/local_db_service.h"
#include "services/preferences.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"

#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QVBoxLayout>

// Without a row the form keeps its defaults. The ids are read as text with a success flag, so a
// missing or non-numeric value leaves the id unset instead of turning it into 0.
Staff::UserForm UserFormScreen::startFrom(const std::optional<Row>& user)
{
    Staff::UserForm f;
    if (!user)
        return f;
    const auto text = [&](const char* key) { return user->value(QString::fromLatin1(key)).toString(); };
    bool ok = false;
    const qint64 id = user->value(QStringLiteral("id")).toString().toLongLong(&ok);
    if (ok)
        f.userId = id;
    f.name = text("name");
    f.email = text("email");
    f.phone = text("phone");
    // Each conversion sets ok anew, so a failed user id has no effect on the role id.
    const qint64 role = user->value(QStringLiteral("role_id")).toString().toLongLong(&ok);
    if (ok)
        f.roleId = role;
    f.roleText = text("role_name");
    f.isActive = Staff::isActiveStatus(user->value(QStringLiteral("status")));
    return f;
}

UserFormScreen::UserFormScreen(Rows roles, std::optional<Row> user, QWidget* parent)
    : QWidget(parent), m_roles(std::move(roles)), m_user(std::move(user)), m_start(startFrom(m_user))
{
    setObjectName(QStringLiteral("userFormScreen"));
    m_frame = new FormFrame(QString(), false, 600);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(
        m_frame, QStringLiteral("Staff & User Management"),
        new CustomAppBar(isEdit() ? QStringLiteral("Edit User Profile") : QStringLiteral("New Staff Account"), {}, true),
        nullptr, this));

    QVBoxLayout* col = nullptr;
    QFrame* statusCard = CatalogueWidgets::formCard(QString(), &col);
    // The switch is handed back through &m_active, which form() reads later.
    col->addWidget(CatalogueWidgets::statusSwitch(QStringLiteral("isActive"), QStringLiteral("Account Status"),
                                                  QStringLiteral("Active"),
                                                  QStringLiteral("This user will not be able to log in."),
                                                  m_start.isActive, &m_active, QStringLiteral("red")));
    m_frame->addWidget(statusCard);

    QFrame* personal = CatalogueWidgets::formCard(QStringLiteral("Personal Details"), &col);
    m_name = m_frame->lineEdit(QStringLiteral("nameController"), QStringLiteral("Full Name *"), QStringLiteral("person"),
                               m_start.name);
    m_email = m_frame->lineEdit(QStringLiteral("emailController"), QStringLiteral("Email Address (Login ID) *"),
                                QStringLiteral("email"), m_start.email);
    m_phone = m_frame->lineEdit(QStringLiteral("phoneController"), QStringLiteral("Phone Number"),
                                QStringLiteral("phone"), m_start.phone);
    col->addWidget(m_name);
    col->addWidget(m_email);
    col->addWidget(m_phone);
    m_frame->addWidget(personal);

    QFrame* access = CatalogueWidgets::formCard(QStringLiteral("Access Control"), &col);
    m_role = m_frame->lineEdit(QStringLiteral("roleController"), QStringLiteral("Access Role *"),
                               QStringLiteral("admin_panel_settings"), m_start.roleText);
    QStringList names;
    for (const Row& r : m_roles)
        names << r.value(QStringLiteral("name")).toString();
    // Only suggests names and does not restrict the input, so a role that is not in the list can
    // be typed. Matching ignores case and position: "min" also finds "Admin".
    auto* completer = new QCompleter(new QStringListModel(names, this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    m_role->lineEdit()->setCompleter(completer);
    m_role->lineEdit()->setPlaceholderText(QStringLiteral("Pick a role or type a new one"));
    col->addWidget(m_role);
    m_frame->addWidget(access);

    QFrame* security = CatalogueWidgets::formCard(QStringLiteral("Security"), &col);
    m_password = m_frame->lineEdit(QStringLiteral("passwordController"),
                                   isEdit() ? QStringLiteral("New Password (Leave blank to keep current)")
                                            : QStringLiteral("Password *"),
                                   QStringLiteral("lock"));
    m_password->lineEdit()->setEchoMode(QLineEdit::Password);
    col->addWidget(m_password);
    m_frame->addWidget(security);
    m_frame->saveOnEnter(m_password->lineEdit());

    // Makes the check for one key. Each run reads the whole form afresh and takes out only the
    // message under its key, so the rules stay in Staff::fieldErrors and the fields need none of
    // their own.
    const auto check = [this](const QString& key) {
        return [this, key] { return Staff::fieldErrors(form()).value(key); };
    };
    m_frame->addCheck(m_name, check(QStringLiteral("name")));
    m_frame->addCheck(m_email, check(QStringLiteral("email")));
    m_frame->addCheck(m_password, check(QStringLiteral("password")));

    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("SAVE USER PROFILE"), [this] { saveUser(); }, 260));
    m_frame->column()->addStretch();
    // Roles and user came with the constructor and there is nothing to wait for, so the form is
    // released at once.
    m_frame->setLoading(false);
}

Staff::UserForm UserFormScreen::form() const
{
    // Starting from the copy carries over what has no field of its own, such as the user id.
    Staff::UserForm f = m_start;
    f.name = m_name->lineEdit()->text();
    f.email = m_email->lineEdit()->text();
    f.phone = m_phone->lineEdit()->text();
    f.password = m_password->lineEdit()->text();
    f.isActive = m_active->isChecked();
    const QString typed = m_role->lineEdit()->text();
    // An untouched role text keeps the role id the user came with, without a lookup by name. If
    // "Manager" is changed to "Cashier", the name is looked up; typed back to "Manager", the
    // original id applies again.
    if (typed != m_start.roleText) {
        // A changed role text picks the role of that name, or makes a new one.
        const Staff::RoleChoice choice = Staff::matchRole(m_roles, typed);
        f.roleText = typed;
        f.roleId = choice.roleId;
        f.isNewRole = choice.isNewRole;
    }
    return f;
}

void UserFormScreen::saveUser()
{
    if (!m_frame->validate())
        return;
    // Comes after the checks, so a form with errors does not enter the saving state; a false
    // answer ends the attempt here.
    if (!m_frame->beginSave())
        return;
    // The input is read once and copied into the job, which therefore does not depend on the
    // widgets while it runs.
    const Staff::UserForm f = form();
    const qint64 tenant = Preferences::currentTenantId();
    const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
    m_frame->finishSave(LocalDatabaseService::instance().run(
                            [f, tenant, actor](DatabaseHandle& db) { return Staff::saveUser(db, f, tenant, actor); }),
                        QStringLiteral("User Profile Saved Successfully!"), QStringLiteral("Offline User Save Error: "));
}

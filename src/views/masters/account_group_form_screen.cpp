/*
 * Creates or edits one account group: a widget-free state object holds the name, the chosen parent
 * and the parent candidates, and the screen shows that state in a form frame. The constructor
 * builds the fields first, then starts loading the groups. When the load ends, the candidates go
 * into the state before the edited row is read, because the parent's name is looked up among them.
 * Picking or clearing a parent changes the state and then redraws it. Saving copies the typed name
 * into the state, runs the checks and sends the row built from that state.
 */
#include "views/masters/account_group_form_screen.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/format.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "widgets/form_frame.h"

#include <QDebug>
#include <QLineEdit>
#include <QPushButton>

// ---- state

Rows AccountGroupFormScreenState::candidatesFrom(const Rows& groups, const std::optional<Row>& edited)
{
    if (!edited)
        return groups;
    // A group is never offered as its own parent.
    const QString ownId = Format::plain(edited->value(QStringLiteral("id")));
    Rows out;
    for (const Row& g : groups) {
        if (Format::plain(g.value(QStringLiteral("id"))) != ownId)
            out.append(g);
    }
    return out;
}

void AccountGroupFormScreenState::fillFrom(const Row& group)
{
    name = fieldText(group, QStringLiteral("name"));
    // Both are reset first, so a group without a stored parent leaves no earlier choice behind.
    parentId.reset();
    parentName.reset();
    const QVariant stored = group.value(QStringLiteral("parent_id"));
    if (stored.isNull() || !stored.isValid())
        return;
    parentId = idFromText(stored);
    // An id that reads as a number is compared by its decimal text, so a stored 12 looks for the
    // candidate "12"; otherwise the stored value's own text is used.
    const QString idText = parentId ? QString::number(*parentId) : Format::plain(stored);
    for (const Row& c : candidates) {
        if (Format::plain(c.value(QStringLiteral("id"))) == idText) {
            parentName = fieldText(c, QStringLiteral("name"));
            return;
        }
    }
    // Reached when no candidate matches, for example after a failed load: the row's own
    // parent_name is used, and "Unknown Parent" only if that is missing too.
    const QVariant own = group.value(QStringLiteral("parent_name"));
    parentName = own.isNull() || !own.isValid() ? QStringLiteral("Unknown Parent") : own.toString();
}

void AccountGroupFormScreenState::chooseParent(const QVariant& id, const QString& text)
{
    parentId = idFromText(id);
    parentName = text;
}

void AccountGroupFormScreenState::clearParent()
{
    parentId.reset();
    parentName.reset();
}

QString AccountGroupFormScreenState::nameError() const
{
    return name.isEmpty() ? QStringLiteral("Name is required") : QString();
}

Row AccountGroupFormScreenState::buildRow(const std::optional<Row>& edited) const
{
    Row row;
    if (edited)
        row.insert(QStringLiteral("id"), edited->value(QStringLiteral("id")));
    row.insert(QStringLiteral("name"), name.trimmed());
    // The key is inserted even without a parent, as a null value, so clearing the parent in an
    // edit is part of the row sent and not merely left out.
    row.insert(QStringLiteral("parent_id"), parentId ? QVariant(*parentId) : QVariant());
    return row;
}

// ---- screen

AccountGroupFormScreen::AccountGroupFormScreen(std::optional<Row> accountGroup, QWidget* parent)
    : QWidget(parent), m_group(std::move(accountGroup))
{
    setObjectName(QStringLiteral("accountGroupFormScreen"));
    m_frame = FormFrame::fill(this, m_group ? QStringLiteral("Edit Group") : QStringLiteral("New Group"), 800);
    build();
    initForm();
}

void AccountGroupFormScreen::build()
{
    FormFrame* f = m_frame;
    f->addSection(QStringLiteral("Group Details"));
    m_nameField = f->lineEdit(QStringLiteral("nameController"), QStringLiteral("Group Name *"), QStringLiteral("folder"));
    m_name = m_nameField->lineEdit();
    f->addWidget(m_nameField);
    // The check reads the state, not the widget, so saveGroup() must copy the field's text into
    // the state before it validates.
    f->addCheck(m_nameField, [this] { return m_state.nameError(); });
    f->saveOnEnter(m_name);

    m_parentField = f->pickBox(QStringLiteral("selectedParent"), QStringLiteral("Under Parent Group (Optional)"),
                               QStringLiteral("Primary Group (No Parent)"), [this] {
                                   // The candidates are read when the box is clicked, so a list
                                   // that arrives after build() is the one offered.
                                   openSearchableDropdown(m_state.candidates, [this](const QVariant& id, const QString& text) {
                                       m_state.chooseParent(id, text);
                                       showParent();
                                   });
                               }, QStringLiteral("account_tree"));
    f->addWidget(m_parentField);

    m_clearParent = new QPushButton(Icons::icon(QStringLiteral("clear"), Brand::red, 18), QStringLiteral("Clear Parent"));
    m_clearParent->setObjectName(Dialogs::objectNameFor(QStringLiteral("Clear Parent")));
    m_clearParent->setCursor(Qt::PointingHandCursor);
    m_clearParent->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; font-weight: 600; }")
                                     .arg(Theme::rgba(Brand::red)));
    connect(m_clearParent, &QPushButton::clicked, this, [this] {
        m_state.clearParent();
        showParent();
    });
    f->addButtonRight(m_clearParent);
    f->addButtonRight(f->saveButton(QStringLiteral("SAVE GROUP"), [this] { saveGroup(); }));
    // Must stay after both the parent box and the clear button exist, since showParent() uses the
    // two pointers unchecked.
    showParent();
}

void AccountGroupFormScreen::showParent()
{
    FormFrame::pickBoxOf(m_parentField)->setValue(m_state.parentName);
    // Shown only while a parent is set; the row keeps its place.
    m_clearParent->setVisible(m_state.parentId.has_value());
}

void AccountGroupFormScreen::initForm()
{
    whenFinished(this, ApiService().getApi(QStringLiteral("account-groups")), [this](QFuture<QVariantMap> done) {
        const std::optional<QVariantMap> r = valueOf(done, QStringLiteral("Error loading local dependencies: "));
        // A failed load leaves the candidates empty, but the steps below still run: the form is
        // filled from the edited row and leaves its loading state.
        if (r && isOk(*r))
            m_state.candidates = AccountGroupFormScreenState::candidatesFrom(
                ApiService::parseSafeList(r->value(QStringLiteral("data")), QStringLiteral("account_groups")), m_group);
        if (m_group)
            m_state.fillFrom(*m_group);
        m_name->setText(m_state.name);
        showParent();
        m_state.loading = false;
        m_frame->setLoading(false);
        // Emitted last, so a listener finds the fields filled and the loading flag already off.
        emit ready();
    });
}

void AccountGroupFormScreen::openSearchableDropdown(const Rows& rows,
                                                    std::function<void(const QVariant&, const QString&)> onSelected)
{
    m_frame->openPicker(QStringLiteral("Select Parent Group"), rows, std::move(onSelected));
}

void AccountGroupFormScreen::saveGroup()
{
    if (m_frame->isSaving())
        return;
    m_state.name = m_name->text();
    if (!m_frame->validate())
        return;
    if (!m_frame->beginSave())
        return;
    m_state.saving = true;
    // Connected before the save is started so that its end can't be missed; single-shot, so
    // repeated saves don't pile up connections.
    connect(m_frame, &FormFrame::saveFinished, this, [this] { m_state.saving = false; }, Qt::SingleShotConnection);
    m_frame->finishSave(ApiService().save(QStringLiteral("account_groups"), m_state.buildRow(m_group)),
                        QStringLiteral("Account Group saved!"));
}

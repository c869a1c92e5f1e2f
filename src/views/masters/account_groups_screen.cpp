/*
 * Shows the account groups as a searchable table and leads from it to the group form and to
 * deletion. The constructor hands the register frame its search texts, loader, row action and cell
 * builder, mounts it, and starts the first load last, when everything that load needs is in place.
 * Parent names come from the row itself or, failing that, from a lookup among the loaded rows,
 * with separate rules for the table and for the search. Deleting goes through the frame's
 * confirmation and then runs as a database job.
 */
#include "views/masters/account_groups_screen.h"

#include "services/api_service.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/master_deletes.h"
#include "ui/theme.h"
#include "views/masters/account_group_form_screen.h"
#include "widgets/register_frame.h"

#include <QPushButton>

namespace {

QString groupText(const Row& row, const QString& key)
{
    // A key that isn't in the row yields an invalid QVariant, for which isNull() is also true, so
    // missing and null both become an empty text.
    const QVariant v = row.value(key);
    return v.isNull() ? QString() : Format::plain(v);
}

// The group of `all` whose id text equals the parent id's text.
const Row* parentOf(const Row& row, const Rows& all)
{
    const QVariant parentId = row.value(QStringLiteral("parent_id"));
    if (parentId.isNull() || !parentId.isValid())
        return nullptr;
    const QString idText = Format::plain(parentId);
    // The result points into `all` and must not be kept beyond that list's life or a change to it.
    for (const Row& g : all) {
        if (Format::plain(g.value(QStringLiteral("id"))) == idText)
            return &g;
    }
    return nullptr;
}

// Account groups as the facade's data may carry them.
Rows groupsOf(const QVariant& data)
{
    if (data.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = data.toMap();
        // The first key present wins, even if its list is empty: a map with both "groups" and
        // "data" is read from "groups". A map with none of the three gives no rows, and data that
        // isn't a map goes to the parser as it is.
        for (const char* key : {"account_groups", "groups", "data"}) {
            if (map.contains(QString::fromLatin1(key)))
                return ApiService::parseSafeList(map.value(QString::fromLatin1(key)), QStringLiteral("account_groups"));
        }
        return {};
    }
    return ApiService::parseSafeList(data, QStringLiteral("account_groups"));
}

} // namespace

AccountGroupsScreen::AccountGroupsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accountGroupsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search groups by name or parent..."));
    // The loaded rows are asked for at each call, so parents are looked up in the current list and
    // not in one captured here.
    m_frame->setSearchedTexts([this](const Row& row) { return searchedTexts(row, m_frame->rows().loaded()); });
    m_frame->setEmptyText(QStringLiteral("No account groups found."));
    m_frame->setLoader(RegisterFrame::apiLoader(QStringLiteral("account-groups"), groupsOf),
                       QStringLiteral("Error fetching account groups: "));
    m_frame->setRowActivated([this](const Row& row) { navigateToForm(row); });
    m_frame->setColumns({{QStringLiteral("Group Name")},
                         {QStringLiteral("Parent Group")},
                         {QStringLiteral("Primary Type")},
                         {QStringLiteral("Actions")}},
                        [this](const Row& row, int column) -> RegisterCell {
                            switch (column) {
                            case 0: {
                                const QVariant name = row.value(QStringLiteral("name"));
                                return RegisterCell::iconText(QStringLiteral("folder"), Brand::amber,
                                                              name.isNull() ? QStringLiteral("Unknown Group") : name.toString(),
                                                              true);
                            }
                            case 1:
                                return RegisterCell::mutedText(parentNameForTable(row, m_frame->rows().loaded()));
                            case 2: {
                                const QVariant type = row.value(QStringLiteral("type"));
                                return RegisterCell::chipOf(type.isNull() ? QStringLiteral("N/A") : type.toString(), Brand::blue);
                            }
                            default:
                                return RegisterFrame::editDeleteCell(
                                    row, QStringLiteral("Group"), [this](const Row& r) { navigateToForm(r); },
                                    [this](std::optional<qint64> id) { deleteGroup(id); });
                            }
                        });
    RegisterFrame::mount(this, m_frame, QStringLiteral("Chart of Accounts"), QStringLiteral("Chart of Accounts"),
                         RegisterFrame::floatingButton(QStringLiteral("New Group"), [this] { navigateToForm(); }));
    fetchGroups();
}

QString AccountGroupsScreen::parentNameForTable(const Row& row, const Rows& all)
{
    const QVariant own = row.value(QStringLiteral("parent_name"));
    // A "-" in the row counts as no name: with parent_name "-" and parent_id 3, the loaded group 3
    // named "Assets" makes the cell read "Assets". If the lookup finds no group, or one without a
    // name, the cell stays "-".
    if (!own.isNull() && own.isValid() && own.toString() != QLatin1String("-"))
        return own.toString();
    const Row* parent = parentOf(row, all);
    if (!parent || parent->value(QStringLiteral("name")).isNull())
        return QStringLiteral("-");
    return parent->value(QStringLiteral("name")).toString();
}

QString AccountGroupsScreen::parentNameForSearch(const Row& row, const Rows& all)
{
    const QString own = groupText(row, QStringLiteral("parent_name"));
    if (!own.isEmpty())
        return own;
    const Row* parent = parentOf(row, all);
    // Empty rather than the table's "-", so the placeholder for a missing parent isn't added to
    // the searched texts.
    return parent ? groupText(*parent, QStringLiteral("name")) : QString();
}

QStringList AccountGroupsScreen::searchedTexts(const Row& row, const Rows& all)
{
    return {groupText(row, QStringLiteral("name")), parentNameForSearch(row, all), groupText(row, QStringLiteral("type"))};
}

void AccountGroupsScreen::fetchGroups()
{
    m_frame->reload();
}

void AccountGroupsScreen::navigateToForm(const std::optional<Row>& group)
{
    // The row is captured by copy, so the factory doesn't depend on the caller's reference when it
    // runs. Without a group the form opens as a new one.
    m_frame->pushForm(this, [group] { return new AccountGroupFormScreen(group); });
}

void AccountGroupsScreen::deleteGroup(std::optional<qint64> id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Account Group?"),
        QStringLiteral("Are you sure you want to delete this group? It cannot be deleted if ledgers are attached to it."),
        [id] {
            // Without a number no database job is started. The lambda's return type is deduced, so
            // both returns must have exactly the same type.
            if (!id)
                return RegisterFrame::unreadableId();
            return LocalDatabaseService::instance().run(
                [id = *id](DatabaseHandle& db) { return MasterDeletes::deleteAccountGroup(db, id); });
        },
        QStringLiteral("Group deleted"));
}

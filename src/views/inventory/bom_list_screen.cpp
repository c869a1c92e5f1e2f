/*
 * Shows the bills of materials as a searchable register, with a status chip and edit and delete
 * actions on a row. The constructor gives the frame its searched texts, cell builder and loader,
 * and starts the first load last, when these are in place. An activated row, the edit action and
 * the Create button lead to the same form, opened with that row or with none. Deleting goes
 * through a confirmation and then runs as a job on the local database service.
 */
#include "views/inventory/bom_list_screen.h"

#include "services/format.h"
#include "services/local_db_service.h"
#include "services/manufacturing_service.h"
#include "ui/theme.h"
#include "views/inventory/bom_form_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"

#include <QLineEdit>
#include <QPushButton>

// The fallback covers an absent, null or unreadable cost alike, so the column shows a figure in
// each case. A cost of 1250.5 reads "₹ 1250.50".
QString BomListScreenState::labourText(const Row& bom)
{
    double value = 0;
    const QVariant v = bom.value(QStringLiteral("estimated_labour_cost"));
    if (v.isNull() || !Format::tryReadNumber(v, &value))
        return QStringLiteral("₹ 0.00");
    return QStringLiteral("₹ ") + Format::fixed2(value);
}

// A real bool is taken as it stands; other types are compared as text, so the number 1 and the
// text "1" are active, while 0, 2 and the text "true" are not.
bool BomListScreenState::isActive(const Row& bom)
{
    const QVariant v = bom.value(QStringLiteral("is_active"));
    if (!v.isValid() || v.isNull())
        return true;
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toString() == QLatin1String("1");
}

BomListScreen::BomListScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bomListScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by BOM or Product Name..."), 3, 5);
    m_frame->setSearchedTexts([](const Row& r) {
        return QStringList{r.value(QStringLiteral("name")).toString(),
                           r.value(QStringLiteral("finished_good_name")).toString()};
    });
    m_frame->setEmptyText(QStringLiteral("No Bill of Materials found."), QStringLiteral("account_tree"));
    // Runs at each applied search, so the empty register tells "nothing stored" from "nothing
    // matched", and clearing the field brings the first wording back.
    connect(m_frame, &RegisterFrame::searchApplied, this, [this] {
        m_frame->setEmptyText(m_frame->searchField()->text().isEmpty() ? QStringLiteral("No Bill of Materials found.")
                                                                       : QStringLiteral("No BOMs match your search."),
                              QStringLiteral("account_tree"));
    });
    m_frame->setColumns(
        {{QStringLiteral("BOM / Formula Name")},
         {QStringLiteral("Target Finished Good")},
         {QStringLiteral("Est. Labour Cost"), true},
         {QStringLiteral("Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                const QVariant n = row.value(QStringLiteral("name"));
                return RegisterCell::strong(n.isNull() ? QStringLiteral("Unnamed BOM") : n.toString());
            }
            case 1: {
                const QVariant n = row.value(QStringLiteral("finished_good_name"));
                return RegisterCell::plain(n.isNull() ? QStringLiteral("Unknown") : n.toString());
            }
            case 2:
                return RegisterCell::plain(BomListScreenState::labourText(row));
            case 3:
                return BomListScreenState::isActive(row) ? RegisterCell::chipOf(QStringLiteral("Active"), Brand::emerald)
                                                         : RegisterCell::chipOf(QStringLiteral("Inactive"), Brand::red);
            // The last column. The id reaches deleteBom as an optional, so a row without a
            // readable one still has to be handled there.
            default:
                return RegisterFrame::editDeleteCell(
                    row, QStringLiteral("BOM"), [this](const Row& r) { navigateToAddEditForm(r); },
                    [this](std::optional<qint64> id) { deleteBom(id); });
            }
        });
    m_frame->setRowActivated([this](const Row& r) { navigateToAddEditForm(r); });
    m_frame->setLoader(RegisterFrame::databaseLoader(&Manufacturing::loadBoms),
                       QStringLiteral("Error fetching BOMs locally: "));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 1100), QStringLiteral("Bill of Materials (BOM)"),
                         QStringLiteral("Bill of Materials (BOM)"),
                         RegisterFrame::floatingButton(QStringLiteral("Create BOM"), [this] { navigateToAddEditForm(); }));
    fetchBoms();
}

void BomListScreen::fetchBoms()
{
    m_frame->reload();
}

void BomListScreen::navigateToAddEditForm(const std::optional<Row>& bom)
{
    // The BOM is captured by copy: the parameter is a reference, and from the Create button it
    // refers to a temporary that ends with this call.
    m_frame->pushForm(this, [bom] { return new BomFormScreen(bom); });
}

void BomListScreen::deleteBom(std::optional<qint64> id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete BOM?"),
        QStringLiteral("Are you sure you want to delete this Bill of Materials? This action cannot be undone."),
        [id] {
            // Without an id no database job is started; the frame's ready-made refusal stands in
            // for the result of the write.
            if (!id)
                return RegisterFrame::unreadableId();
            // The id itself is copied into the job, which therefore needs nothing from this screen
            // while it runs.
            return LocalDatabaseService::instance().run(
                [id = *id](DatabaseHandle& db) { return Manufacturing::deleteBom(db, id); });
        },
        QStringLiteral("Deleted locally"), Dialogs::ConfirmLook{{}, {}, {}, QStringLiteral("muted")});
}

/*
 * Lists delivery challans in a register and opens, prints or deletes them from their rows. The
 * constructor describes the columns, sets the loader, mounts the frame and then starts the first
 * load. Each cell is made from a row by one function that switches on the column index. Row ids
 * are optional all the way through, because an id that cannot be read as a number must not be
 * mistaken for a real one.
 */
#include "views/sales/challans_screen.h"

#include "services/challan_service.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/sales/challan_form_screen.h"
#include "views/sales/print_document_screen.h"
#include "widgets/register_frame.h"

#include <QPushButton>

namespace {
// Reads the id through its text, so a number and numeric text both work. toLongLong() answers 0 on
// failure, and the flag keeps that apart from a stored 0.
std::optional<qint64> challanIdOfRow(const Row& row)
{
    bool ok = false;
    const qint64 n = row.value(QStringLiteral("id")).toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Only a missing value becomes a dash; an empty stored text stays empty.
QString challanOrDash(const QVariant& v)
{
    return !v.isValid() || v.isNull() ? QStringLiteral("-") : v.toString();
}
} // namespace

QColor ChallansScreenState::getStatusColor(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("delivered"))
        return Brand::emerald;
    if (s == QLatin1String("cancelled"))
        return Brand::red;
    return Brand::orange;
}

ChallansScreen::ChallansScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("challansScreen"));
    // Set up fully before it is mounted and first loaded below.
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by party or challan no..."), 3, 5);
    m_frame->setEmptyText(QStringLiteral("No challans found."), QStringLiteral("local_shipping"));
    m_frame->setColumns(
        {{QStringLiteral("Date")},
         {QStringLiteral("Challan No.")},
         {QStringLiteral("Party Name")},
         {QStringLiteral("Status")},
         {QStringLiteral("Est. Value (₹)"), true},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            // The cases follow the order of the column list above. A column added before Actions
            // needs its own case and shifts the later ones; without a case it falls into the
            // default and shows the buttons.
            switch (column) {
            case 0: return RegisterCell::plain(challanOrDash(row.value(QStringLiteral("date"))));
            case 1: {
                RegisterCell c = RegisterCell::plain(challanOrDash(row.value(QStringLiteral("challan_no"))));
                c.color = Brand::green;
                c.semiBold = true;
                return c;
            }
            case 2: {
                const QVariant party = row.value(QStringLiteral("party_name"));
                RegisterCell c = RegisterCell::iconText(QStringLiteral("business"), Brand::green,
                                                        party.isNull() ? QStringLiteral("Unknown Party") : party.toString());
                c.bold = true;
                return c;
            }
            case 3: {
                // The chip's text and colour come from the same statusText() result, so they
                // cannot disagree.
                const QString status = ChallanService::statusText(row);
                return RegisterCell::chipOf(status, ChallansScreenState::getStatusColor(status));
            }
            case 4:
                return RegisterCell::plain(QStringLiteral("₹") + Format::plain(row.value(QStringLiteral("total_amount"))));
            default: {
                // The id is read once per cell and copied into the three button callbacks, which
                // therefore keep no reference to the row.
                const std::optional<qint64> id = challanIdOfRow(row);
                RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete Challan"), Brand::red,
                                   [this, id] { deleteChallan(id); }};
                // Set separately because it is not among the four values in the braces above.
                del.isDelete = true;
                return RegisterCell::buttons(
                    {{QStringLiteral("print"), QStringLiteral("Print Challan"), Brand::blue, [this, id] { printChallan(id); }},
                     {QStringLiteral("edit"), QStringLiteral("Edit Challan"), RegisterFrame::editColor(), [this, id] { openForm(id); }},
                     del});
            }
            }
        });
    m_frame->setRowActivated([this](const Row& r) { openForm(challanIdOfRow(r)); });
    m_frame->setLoader(RegisterFrame::windowLoader(&ChallanService::loadChallansPage),
                       QStringLiteral("Error fetching challans locally: "));
    RegisterFrame::mount(this, m_frame, QStringLiteral("Delivery Challans"), QStringLiteral("Delivery Challans"),
                         RegisterFrame::floatingButton(QStringLiteral("New Challan"), [this] { openForm(); }));
    // Needs the columns and the loader, so it stands at the end.
    fetchChallans();
}

void ChallansScreen::fetchChallans()
{
    m_frame->reload();
}

void ChallansScreen::openForm(std::optional<qint64> id)
{
    // An empty id, as passed by the New Challan button, opens a new form.
    m_frame->pushForm(this, [id] { return new ChallanFormScreen(id); });
}

void ChallansScreen::printChallan(std::optional<qint64> id)
{
    // Without a readable id there is nothing to print, and the click has no effect.
    if (!id)
        return;
    // The screen is created only if a navigator is found, so it is not left without an owner.
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("challan"), *id));
}

void ChallansScreen::deleteChallan(std::optional<qint64> id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Challan?"), QStringLiteral("This will delete the challan and its items. Are you sure?"),
        [id] {
            // An unreadable id is answered as the result of the operation, in the same type as a
            // real delete, and the database is not touched.
            if (!id)
                return RegisterFrame::unreadableId();
            // The id has been checked, so the inner lambda takes it as a plain number by copy and
            // does not depend on the optional.
            return LocalDatabaseService::instance().run(
                [id = *id](DatabaseHandle& db) { return ChallanService::deleteChallan(db, id); });
        },
        QStringLiteral("Challan deleted successfully"));
}

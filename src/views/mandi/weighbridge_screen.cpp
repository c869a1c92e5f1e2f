/*
 * Shows the weighbridge slips in a searchable register and starts the actions on them. The
 * constructor gives the frame its columns, a cell builder, a row handler and a page loader, and
 * then asks for the first load. Activating a row and pressing its edit button open the same form
 * with that row, while print and delete work from the slip's id alone. The loader must be set
 * before fetchSlips, which only tells the frame to reload.
 */
#include "views/mandi/weighbridge_screen.h"

#include "services/format.h"
#include "services/local_db_service.h"
#include "services/mandi_service.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/mandi/weighbridge_form_screen.h"
#include "views/sales/print_document_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"

#include <QPushButton>

namespace {
// Only a null or invalid value becomes the dash; a text that is empty but not null is returned as
// it is.
QString weighbridgeOrDash(const QVariant& v, const QString& dash = QStringLiteral("-"))
{
    return v.isNull() || !v.isValid() ? dash : v.toString();
}
} // namespace

WeighbridgeScreen::WeighbridgeScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("weighbridgeScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by slip no or vehicle no..."), 3, 5);
    m_frame->setEmptyText(QStringLiteral("No weighbridge slips found."), QStringLiteral("scale"));
    m_frame->setColumns(
        {{QStringLiteral("Date & Time")},
         {QStringLiteral("Slip No.")},
         {QStringLiteral("Vehicle No.")},
         {QStringLiteral("Net Weight (Qtl)"), true},
         {QStringLiteral("Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            // The case numbers follow the order of the column list above, from 0 for the date to
            // the default for the actions. Moving a column means moving its case too.
            switch (column) {
            case 0: return RegisterCell::plain(weighbridgeOrDash(row.value(QStringLiteral("date_time"))));
            case 1: {
                RegisterCell c = RegisterCell::plain(weighbridgeOrDash(row.value(QStringLiteral("slip_no"))));
                c.color = Brand::green;
                c.semiBold = true;
                return c;
            }
            case 2:
                return RegisterCell::iconText(QStringLiteral("local_shipping"), Theme::mutedText(),
                                              weighbridgeOrDash(row.value(QStringLiteral("vehicle_no")), QStringLiteral("No Vehicle")));
            // Shows the stored net_weight; nothing is worked out from gross and tare here.
            case 3: {
                RegisterCell c = RegisterCell::strong(Format::plain(row.value(QStringLiteral("net_weight"))));
                return c;
            }
            // The slip form locks its weights by the same isLinked test, so a row with the green
            // chip opens with closed weights.
            case 4:
                return Weighbridge::isLinked(row) ? RegisterCell::chipOf(QStringLiteral("LINKED TO BILL"), Brand::green)
                                                  : RegisterCell::chipOf(QStringLiteral("PENDING"), Brand::orange);
            default: {
                // Reads the id through its text: 17 gives 17, while a null or a word leaves ok
                // false and gives no id. Printing then does nothing and deleting reports an
                // unreadable id, instead of either acting on id 0.
                const std::optional<qint64> id = [&]() -> std::optional<qint64> {
                    bool ok = false;
                    const qint64 n = row.value(QStringLiteral("id")).toString().toLongLong(&ok);
                    return ok ? std::optional<qint64>(n) : std::nullopt;
                }();
                RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete Slip"), Brand::red,
                                   [this, id] { deleteSlip(id); }};
                del.isDelete = true;
                // The buttons can be pressed long after this call, so their handlers hold copies
                // of id and row and not the row reference.
                return RegisterCell::buttons(
                    {{QStringLiteral("print"), QStringLiteral("Print Slip"), Brand::blue,
                      [this, id] { printSlip(id); }},
                     {QStringLiteral("edit"), QStringLiteral("Edit Slip"), RegisterFrame::editColor(),
                      [this, row] { openForm(row); }},
                     del});
            }
            }
        });
    m_frame->setRowActivated([this](const Row& r) { openForm(r); });
    m_frame->setLoader(RegisterFrame::windowLoader(&Weighbridge::loadSlipsPage),
                       QStringLiteral("Error fetching offline weighbridge slips: "));
    RegisterFrame::mount(this, m_frame, QStringLiteral("Weighbridge Slips"), QStringLiteral("Weighbridge Slips"),
                         RegisterFrame::floatingButton(QStringLiteral("New Slip"), [this] { openForm(); }));
    fetchSlips();
}

void WeighbridgeScreen::fetchSlips()
{
    m_frame->reload();
}

// The factory holds its own copy of the slip, so it does not rely on the caller's row. Without a
// slip the form opens for a new one.
void WeighbridgeScreen::openForm(const std::optional<Row>& slip)
{
    m_frame->pushForm(this, [slip] { return new WeighbridgeFormScreen(slip); });
}

// Does nothing when no navigator is found for this widget or the id could not be read.
void WeighbridgeScreen::printSlip(std::optional<qint64> id)
{
    // The register does not reload afterwards: printing changes nothing.
    Navigator* nav = Navigator::of(this);
    if (nav && id)
        nav->push(new PrintDocumentScreen(QStringLiteral("weighbridge"), *id));
}

void WeighbridgeScreen::deleteSlip(std::optional<qint64> id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Slip?"),
        QStringLiteral("Are you sure you want to delete this slip? It cannot be deleted if linked to a bill."),
        [id] {
            // Tested when the deletion runs and not before the question, so an unreadable id is
            // reported in the same way as a failed deletion.
            if (!id)
                return RegisterFrame::unreadableId();
            // Copies the unwrapped id into the job, which then needs neither the screen nor the
            // optional.
            return LocalDatabaseService::instance().run(
                [id = *id](DatabaseHandle& db) { return Weighbridge::deleteSlip(db, id); });
        },
        QString::fromUtf8(Weighbridge::kDeleted));
}

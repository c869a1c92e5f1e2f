/*
 * Lists manual stock adjustments in a searchable register. The constructor sets up search, empty
 * text, columns and loader on one RegisterFrame, mounts it, and then asks for the first load. A
 * row's direction is decided in isAdd, and its sign, colour, chip text and icon follow from that
 * answer. The loader has to be in place before fetchAdjustments runs, since that only tells the
 * frame to reload.
 */
#include "views/inventory/adjustments_screen.h"

#include "services/format.h"
#include "services/inventory_service.h"
#include "ui/theme.h"
#include "views/inventory/adjustment_form_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"

#include <QPushButton>

// Whatever is not exactly kAdd counts as a reduction, including a row with no type, whose text is
// empty.
bool AdjustmentsScreenState::isAdd(const Row& row)
{
    return row.value(QStringLiteral("type")).toString() == QLatin1String(InventoryService::kAdd);
}

// The sign comes from the type, not from the number, so a stored qty of -2.5 on an addition would
// read "+-2.5". A missing unit leaves a trailing space.
QString AdjustmentsScreenState::quantityText(const Row& row)
{
    return (isAdd(row) ? QStringLiteral("+") : QStringLiteral("-")) + Format::plain(row.value(QStringLiteral("qty"))) +
           QLatin1Char(' ') + row.value(QStringLiteral("unit")).toString();
}

AdjustmentsScreen::AdjustmentsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("adjustmentsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by product or user..."));
    m_frame->setEmptyText(QStringLiteral("No manual adjustments found."), QStringLiteral("remove_circle_outline"));
    m_frame->setColumns(
        {{QStringLiteral("Product Name")},
         {QStringLiteral("Adjustment Type")},
         {QStringLiteral("Quantity"), true},
         {QStringLiteral("Date & Time")},
         {QStringLiteral("Adjusted By")}},
        [](const Row& row, int column) -> RegisterCell {
            const bool add = AdjustmentsScreenState::isAdd(row);
            const QColor colour = add ? Brand::emerald : Brand::red;
            // Only a null or absent value gets the substitute; an empty stored text is shown as it
            // is.
            auto orText = [&row](const char* key, const QString& absent) {
                const QVariant v = row.value(QString::fromLatin1(key));
                return v.isNull() || !v.isValid() ? absent : v.toString();
            };
            switch (column) {
            case 0:
                return RegisterCell::strong(orText("product_name", QStringLiteral("Unknown Product")));
            case 1: {
                RegisterCell cell = RegisterCell::chipOf(add ? QStringLiteral("Stock Added") : QStringLiteral("Stock Reduced"),
                                                         colour);
                cell.lead = RegisterCell::Lead::Icon;
                cell.leadText = add ? QStringLiteral("add") : QStringLiteral("remove");
                cell.leadColor = colour;
                return cell;
            }
            case 2: {
                RegisterCell cell = RegisterCell::strong(AdjustmentsScreenState::quantityText(row));
                cell.color = colour;
                return cell;
            }
            case 3:
                return RegisterCell::plain(orText("date", QStringLiteral("-")));
            // Column 4, the user, lands here, as would any column added later without a case of
            // its own.
            default: {
                RegisterCell cell = RegisterCell::plain(orText("user_name", QStringLiteral("-")));
                cell.color = Brand::green;
                return cell;
            }
            }
        });
    m_frame->setLoader(RegisterFrame::windowLoader(&InventoryService::loadAdjustmentsPage),
                       QStringLiteral("Error fetching offline adjustments: "));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 900), QStringLiteral("Shortage / Wastage"),
                         QStringLiteral("Stock Adjustments Log"),
                         RegisterFrame::floatingButton(QStringLiteral("New Adjustment"), [this] { navigateToForm(); }));
    fetchAdjustments();
}

void AdjustmentsScreen::fetchAdjustments()
{
    m_frame->reload();
}

// The form is passed as a factory, so it is built when the frame calls for it.
void AdjustmentsScreen::navigateToForm()
{
    m_frame->pushForm(this, [] { return new AdjustmentFormScreen; });
}

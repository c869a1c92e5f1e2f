/*
 * Lists the processing batches in a searchable register and opens the batch form over it. The
 * constructor sets up the frame first (search, empty text, columns, loader) and calls
 * fetchProcessings last, so the reload finds a loader in place. The static helpers turn a stored
 * row into cell text and colours without touching widgets. The Edit button, an activated row and
 * the New Batch button all lead to navigateToAddEditForm, which decides whether a stored batch
 * must be read before the form is built.
 */
#include "views/inventory/manufacturing_processings_screen.h"

#include "services/async.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/manufacturing_service.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/inventory/manufacturing_processing_form_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QPushButton>

#include <QLineEdit>

QColor ManufacturingProcessingsScreenState::getStatusColor(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("draft"))
        return Brand::amber;
    if (s == QLatin1String("completed"))
        return Brand::emerald;
    // Empty or unfamiliar text ends here, so a status this function does not know still gets a
    // colour.
    return Brand::muted;
}

// Each cost goes through readNumber before the addition, so figures are summed rather than texts
// joined: labour 100 and other 50.5 give "₹ 150.50".
QString ManufacturingProcessingsScreenState::overheadText(const Row& batch)
{
    return QStringLiteral("₹ ")
        + Format::fixed2(Format::readNumber(batch.value(QStringLiteral("labour_cost")))
                         + Format::readNumber(batch.value(QStringLiteral("other_cost"))));
}

// Shows the total stored with the batch; it is not worked out again from the overhead or the
// lines.
QString ManufacturingProcessingsScreenState::totalText(const Row& batch)
{
    return QStringLiteral("₹ ") + Format::fixed2(Format::readNumber(batch.value(QStringLiteral("total_cost"))));
}

ManufacturingProcessingsScreen::ManufacturingProcessingsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("manufacturingProcessingsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search Batch No. or Status..."));
    m_frame->setEmptyText(QStringLiteral("No Processings found.\nClick 'New Batch' to log production."),
                          QStringLiteral("precision_manufacturing"));
    // One empty state serves both a register without batches and a search without hits, so its
    // wording is chosen again after each applied search. Clearing the field brings back the first
    // text.
    connect(m_frame, &RegisterFrame::searchApplied, this, [this] {
        m_frame->setEmptyText(m_frame->searchField()->text().isEmpty()
                                  ? QStringLiteral("No Processings found.\nClick 'New Batch' to log production.")
                                  : QStringLiteral("No processings match your search."),
                              QStringLiteral("precision_manufacturing"));
    });
    // The order of these headings must match the case numbers in the switch below; moving one
    // means renumbering the other.
    m_frame->setColumns(
        {{QStringLiteral("Batch & Date")},
         {QStringLiteral("Overhead (₹)"), true},
         {QStringLiteral("Total Cost (₹)"), true},
         {QStringLiteral("Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                const QVariant no = row.value(QStringLiteral("batch_no"));
                const QVariant date = row.value(QStringLiteral("date"));
                RegisterCell c = RegisterCell::twoLines(no.isNull() ? QStringLiteral("BATCH-XXXX") : no.toString(),
                                                        date.isNull() ? QStringLiteral("N/A") : date.toString(),
                                                        Theme::mutedText());
                c.bold = true;
                return c;
            }
            case 1:
                return RegisterCell::plain(ManufacturingProcessingsScreenState::overheadText(row));
            case 2: {
                RegisterCell c = RegisterCell::strong(ManufacturingProcessingsScreenState::totalText(row));
                c.color = Brand::green;
                return c;
            }
            case 3: {
                const QVariant s = row.value(QStringLiteral("status"));
                // The fallback is settled before the text is upper-cased and coloured, so a batch
                // without a status reads "DRAFT" in amber, the same as a stored draft.
                const QString status = s.isNull() ? QStringLiteral("Draft") : s.toString();
                return RegisterCell::chipOf(status.toUpper(), ManufacturingProcessingsScreenState::getStatusColor(status));
            }
            default:
                // The row is captured by value because the button is clicked long after this cell
                // builder has returned.
                return RegisterCell::buttons({RegisterAction::worded(QStringLiteral("edit"), QStringLiteral("Edit"),
                                                                     RegisterFrame::editColor(),
                                                                     [this, row] { navigateToAddEditForm(row); })});
            }
        });
    m_frame->setRowActivated([this](const Row& r) { navigateToAddEditForm(r); });
    m_frame->setLoader(RegisterFrame::windowLoader(&Manufacturing::loadProcessingPage),
                       QStringLiteral("Error fetching offline Processings: "));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 900), QStringLiteral("Manufacturing"),
                         QStringLiteral("Manufacturing Processings"),
                         RegisterFrame::floatingButton(QStringLiteral("New Batch"), [this] { navigateToAddEditForm(); }));
    fetchProcessings();
}

void ManufacturingProcessingsScreen::fetchProcessings()
{
    m_frame->reload();
}

void ManufacturingProcessingsScreen::navigateToAddEditForm(const std::optional<Row>& processing)
{
    // A new batch has nothing stored to read, so the form is pushed at once.
    if (!processing) {
        m_frame->pushForm(this, [] { return new ManufacturingProcessingFormScreen(std::nullopt); });
        return;
    }
    // The register holds only the shown columns; the form gets the whole batch with its lines.
    m_frame->openStored(this, *processing, &Manufacturing::loadProcessing, [this](const Row& full) {
        // The factory keeps its own copy of the batch, so it does not depend on the callback's
        // reference.
        m_frame->pushForm(this, [full] { return new ManufacturingProcessingFormScreen(full); });
    });
}

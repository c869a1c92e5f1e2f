/*
 * Lists credit and debit notes in a register and opens, prints or deletes the one whose button is
 * pressed. The constructor describes the columns through a cell function and hands it to the frame
 * with the page loader; the first load follows. Each row's stored type decides its chip and the
 * document kind, which both the edit form and the print screen receive.
 */
#include "views/sales/returns_screen.h"

#include "services/bounds.h"
#include "services/format.h"
#include "services/return_service.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/sales/document_register_kit.h"
#include "views/sales/print_document_screen.h"
#include "views/sales/return_form_screen.h"
#include "widgets/register_frame.h"

// Tests the stored value before formatting it, so an amount that fails the test is shown as
// invalid text without a rupee sign. A blank amount that passes reads "₹0.0".
QString ReturnsScreen::amountText(const QVariant& total)
{
    if (!Bounds::isStoredAmount(total))
        return Bounds::shownInvalid();
    return QStringLiteral("₹") + (Format::isBlank(total) ? QStringLiteral("0.0") : Format::plain(total));
}

ReturnsScreen::ReturnsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("returnsScreen"));
    auto cells = [this](const Row& row, int column) -> RegisterCell {
        // Read once for every cell, since both the chip and the action buttons depend on it.
        const QString type = row.value(QStringLiteral("type")).toString();
        switch (column) {
        case 0: {
            // toString() turns a null number into an empty string, so missing and empty numbers
            // share the same placeholder.
            const QString no = row.value(QStringLiteral("invoice_no")).toString();
            // The date is shown as stored, without reformatting; a blank one is passed as nullopt
            // rather than as an empty second line.
            const QVariant date = row.value(QStringLiteral("date"));
            return RegisterCell::twoLines(no.isEmpty() ? QStringLiteral("DOC-XXXX") : no,
                                          Format::isBlank(date) ? std::nullopt : std::optional<QString>(date.toString()),
                                          Theme::mutedText());
        }
        case 1: {
            const QString name = row.value(QStringLiteral("party_name")).toString();
            return RegisterCell::plain(name.isEmpty() ? QStringLiteral("Unknown Party") : name);
        }
        case 2:
        {
            const QVariant total = row.value(QStringLiteral("total_amount"));
            RegisterCell c = RegisterCell::strong(amountText(total));
            // Repeats the test made in amountText(), so that the red colour and the invalid text
            // appear together.
            if (!Bounds::isStoredAmount(total))
                c.color = Brand::red;
            return c;
        }
        case 3:
            // Only the purchase return type is amber; any other value, even an unknown one, gets
            // green.
            return RegisterCell::chipOf(ReturnService::chipText(type),
                                        type == ReturnService::kPurchaseReturn ? Brand::amber : Brand::green);
        default: {
            const QVariant idValue = row.value(QStringLiteral("id"));
            const qint64 id = Format::readInt(idValue);
            // Passed to openForm() as an optional that always holds a value, even for an empty
            // string. Together with the id this makes ReturnFormScreen open as an edit.
            const QString kind = ReturnService::documentKindOf(type);
            // The handlers copy id and kind, because they run on a later click, when the row
            // reference may no longer be valid.
            RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete Note"), Brand::red,
                               [this, id] { deleteReturn(id); }};
            del.isDelete = true;
            return RegisterCell::buttons({{QStringLiteral("edit"), QStringLiteral("Edit Note"), RegisterFrame::editColor(),
                                           [this, id, kind] { openForm(id, kind); }},
                                          {QStringLiteral("print"), QStringLiteral("Print Note"), Brand::blue,
                                           [this, id, kind] { printNote(id, kind); }},
                                          del});
        }
        }
    };
    // The headers must stay in the order of the case numbers above. The new action passes neither
    // id nor type, so the form starts an empty note.
    m_frame = DocumentRegisterKit::mount(
        this,
        {.route = QStringLiteral("Returns"),
         .title = QStringLiteral("Returns (Dr/Cr Notes)"),
         .searchHint = QStringLiteral("Search by party, doc no, or type..."),
         .emptyText = QStringLiteral("No return notes found."),
         .emptyIcon = QStringLiteral("assignment_return"),
         .headers = {QStringLiteral("Doc No & Date"), QStringLiteral("Party"), QStringLiteral("Total Amount (₹)"),
                     QStringLiteral("Note Type"), QStringLiteral("Actions")},
         .loadError = QStringLiteral("Error fetching offline returns: "),
         .newText = QStringLiteral("New Return")},
        cells, RegisterFrame::windowLoader(&ReturnService::loadReturnsPage),
        [this] { openForm(std::nullopt, std::nullopt); });
    m_frame->setSearchIconColour(Brand::green);
    // Needs m_frame, so it can only run once mount() has returned.
    fetchReturns();
}

void ReturnsScreen::fetchReturns() { m_frame->reload(); }

void ReturnsScreen::openForm(std::optional<qint64> returnId, std::optional<QString> docType)
{
    // The form is created inside the lambda, which holds its own copies of both arguments and so
    // does not rely on this method's locals.
    m_frame->pushForm(this, [returnId, docType] { return new ReturnFormScreen(returnId, docType); });
}

void ReturnsScreen::printNote(qint64 id, const QString& docType)
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(docType, id));
}

void ReturnsScreen::deleteReturn(qint64 id)
{
    // The service function is passed by pointer together with the id; nothing is deleted by this
    // method directly, as the kit's confirmation comes first.
    DocumentRegisterKit::confirmDelete(
        m_frame, QStringLiteral("Delete Return Note?"),
        QStringLiteral("This will delete the note and reverse the inventory and party ledger balances. Are you sure?"), id,
        &ReturnService::deleteReturn, QStringLiteral("Note deleted successfully"));
}

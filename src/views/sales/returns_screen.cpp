#include "views/sales/returns_screen.h"

#include "services/bounds.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "services/return_service.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/sales/print_document_screen.h"
#include "views/sales/return_form_screen.h"
#include "widgets/register_frame.h"

#include <QPushButton>

namespace {
const QString kReturnsRoute = QStringLiteral("Returns");
} // namespace

QString ReturnsScreen::amountText(const QVariant& total)
{
    if (!Bounds::isStoredAmount(total))
        return Bounds::shownInvalid();
    return QStringLiteral("₹") + (Format::isBlank(total) ? QStringLiteral("0.0") : Format::plain(total));
}

ReturnsScreen::ReturnsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("returnsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by party, doc no, or type..."));
    m_frame->setSearchIconColour(Brand::green);
    m_frame->setEmptyText(QStringLiteral("No return notes found."), QStringLiteral("assignment_return"));
    m_frame->setColumns(
        {{QStringLiteral("Doc No & Date")},
         {QStringLiteral("Party")},
         {QStringLiteral("Total Amount (₹)"), true},
         {QStringLiteral("Note Type")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            const QString type = row.value(QStringLiteral("type")).toString();
            switch (column) {
            case 0: {
                const QString no = row.value(QStringLiteral("invoice_no")).toString();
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
                if (!Bounds::isStoredAmount(total))
                    c.color = Brand::red;
                return c;
            }
            case 3:
                return RegisterCell::chipOf(ReturnService::chipText(type),
                                            type == ReturnService::kPurchaseReturn ? Brand::amber : Brand::green);
            default: {
                const QVariant idValue = row.value(QStringLiteral("id"));
                const qint64 id = Format::readInt(idValue);
                const QString kind = ReturnService::documentKindOf(type);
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
        });
    m_frame->setPageLoader(RegisterFrame::windowLoader(&ReturnService::loadReturnsPage),
                           QStringLiteral("Error fetching offline returns: "));
    RegisterFrame::mount(this, m_frame, kReturnsRoute, QStringLiteral("Returns (Dr/Cr Notes)"),
                         RegisterFrame::floatingButton(QStringLiteral("New Return"),
                                                       [this] { openForm(std::nullopt, std::nullopt); }));
    fetchReturns();
}

void ReturnsScreen::fetchReturns() { m_frame->reload(); }

void ReturnsScreen::openForm(std::optional<qint64> returnId, std::optional<QString> docType)
{
    m_frame->pushForm(this, [returnId, docType] { return new ReturnFormScreen(returnId, docType); });
}

void ReturnsScreen::printNote(qint64 id, const QString& docType)
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(docType, id));
}

void ReturnsScreen::deleteReturn(qint64 id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Return Note?"),
        QStringLiteral("This will delete the note and reverse the inventory and party ledger balances. Are you sure?"),
        [id] {
            const qint64 tenantId = Preferences::currentTenantId();
            return LocalDatabaseService::instance().run(
                [id, tenantId](DatabaseHandle& db) { return ReturnService::deleteReturn(db, id, tenantId); });
        },
        QStringLiteral("Note deleted successfully"));
}

/*
 * Shows quotations in a five-column register and carries out what its row buttons ask for. The
 * constructor hands the frame a cell function, a page loader and the new-quote action, then starts
 * the first load. Form and conversion callbacks come back to the screen later, so they hold it
 * through a QPointer, and they reload the register only after a successful result. A conversion
 * goes through confirmation, progress overlay, database write and closing of the overlay, with
 * m_progress set in between so that a second one cannot start.
 */
#include "views/sales/quotations_list_screen.h"

#include "services/async.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "services/quotation_service.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "views/sales/document_register_kit.h"
#include "views/sales/print_document_screen.h"
#include "views/sales/quotation_form_screen.h"
#include "widgets/register_frame.h"
#include "widgets/save_ending.h"
#include "widgets/spinner.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A spinner that only the end of the work closes: no backdrop click, no Escape.
class ProgressOverlay : public OverlayHost {
public:
    explicit ProgressOverlay(QWidget* anchor) : OverlayHost(anchor, options())
    {
        setObjectName(QStringLiteral("conversionProgress"));
        auto* lay = new QVBoxLayout(panel());
        lay->setContentsMargins(28, 28, 28, 28);
        lay->addWidget(new Spinner(panel(), Brand::green, 36, 3), 0, Qt::AlignCenter);
    }
    void finish()
    {
        // Set before accept(), so that a reject() arriving while the overlay closes is passed on
        // to the base class instead of being swallowed.
        m_finishing = true;
        accept();
    }

protected:
    // Swallows every attempt to dismiss the overlay until finish() has run; without this override
    // the user could close it while the conversion is still writing.
    void reject() override
    {
        if (m_finishing)
            OverlayHost::reject();
    }

private:
    // Static because the constructor calls it to build the base class argument, before this
    // object's own members exist.
    static Options options()
    {
        Options o;
        o.maxWidth = 120;
        o.closeOnBackdrop = false;
        return o;
    }
    bool m_finishing = false;
};
} // namespace

// Reads only the first ten characters after trimming, so a stored time part is ignored:
// "2026-01-05T10:30:00" is cut to "2026-01-05" and becomes "05 Jan 2026".
QString QuotationsListScreen::shownDate(const QVariant& date)
{
    const QString text = date.isNull() ? QString() : date.toString();
    const QDate d = QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    // The original text goes back untrimmed, so an impossible date such as "2026-02-30" stays
    // visible in the register. A null date gives an empty string by the same path.
    if (!d.isValid())
        return text;
    // The day is padded to two digits in base 10, so 5 becomes "05"; the year is written as a
    // plain number.
    return QStringLiteral("%1 %2 %3").arg(d.day(), 2, 10, QLatin1Char('0')).arg(Format::shortMonthName(d.month())).arg(d.year());
}

QuotationsListScreen::QuotationsListScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quotationsListScreen"));
    // Builds one cell for a row and column. The case numbers must follow the order of the headers
    // given to mount() below; a column moved in one place has to move in the other.
    auto cells = [this](const Row& row, int column) -> RegisterCell {
        const bool converted = QuotationService::isConverted(row);
        switch (column) {
        case 0:
            return RegisterCell::twoLines(row.value(QStringLiteral("quotation_no")).toString(),
                                          shownDate(row.value(QStringLiteral("date"))), Theme::mutedText());
        case 1: {
            // Only a null or missing name gets the placeholder; a stored empty string is shown as
            // it is.
            const QVariant name = row.value(QStringLiteral("party_name"));
            return RegisterCell::plain(name.isNull() || !name.isValid() ? QStringLiteral("Unknown Customer") : name.toString());
        }
        case 2: {
            RegisterCell c = RegisterCell::money(row.value(QStringLiteral("total_amount")));
            c.color = Brand::green;
            return c;
        }
        case 3: {
            RegisterCell status = converted ? RegisterCell::chipOf(QStringLiteral("CONVERTED"), Brand::green)
                                            : RegisterCell::chipOf(QStringLiteral("PENDING"), Brand::orange);
            status.chipIcon = converted ? QStringLiteral("check_circle") : QStringLiteral("pending_actions");
            return status;
        }
        default: {
            // The id is copied out of the row because the button handlers run later, when the row
            // reference may no longer be valid.
            const qint64 id = Format::readInt(row.value(QStringLiteral("id")));
            RegisterAction print{QStringLiteral("print"), QStringLiteral("Print Quotation"), Brand::blue,
                                 [this, id] { printQuotation(id); }};
            // A converted quotation offers printing alone, so it cannot be edited, deleted or
            // converted a second time from its row.
            if (converted)
                return RegisterCell::buttons({print});
            const QString number = row.value(QStringLiteral("quotation_no")).toString();
            RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete Quotation"), Brand::red,
                               [this, id] { deleteQuotation(id); }};
            del.isDelete = true;
            return RegisterCell::buttons({{QStringLiteral("edit"), QStringLiteral("Edit Quotation"),
                                           RegisterFrame::editColor(), [this, id] { openForm(id); }},
                                          print,
                                          RegisterAction::worded(QStringLiteral("auto_awesome"), QStringLiteral("Convert"),
                                                                 Brand::green,
                                                                 [this, id, number] { convertToSale(id, number); }, true),
                                          del});
        }
        }
    };
    // The options are designated initializers, which C++ requires in the order of the struct's
    // declaration. The last argument opens the form without an id, which means a new quotation.
    m_frame = DocumentRegisterKit::mount(
        this,
        {.route = QStringLiteral("Sales & Quotes"),
         .title = QStringLiteral("Quotations (Estimates)"),
         .searchHint = QStringLiteral("Search by customer or quotation no..."),
         .emptyText = QStringLiteral("No Quotations Found\nCreate estimates for your customers here."),
         .emptyIcon = QStringLiteral("request_quote"),
         .headers = {QStringLiteral("Quote No & Date"), QStringLiteral("Customer"), QStringLiteral("Total Amount (₹)"),
                     QStringLiteral("Status"), QStringLiteral("Actions")},
         .loadError = QStringLiteral("Error fetching offline quotations: "),
         .newText = QStringLiteral("New Quote")},
        cells, RegisterFrame::windowLoader(&QuotationService::loadQuotationsPage), [this] { openForm(std::nullopt); });
    // Has to come after mount(), since reload goes through m_frame, which has no value before
    // that.
    fetchQuotations();
}

void QuotationsListScreen::fetchQuotations() { m_frame->reload(); }

void QuotationsListScreen::openForm(std::optional<qint64> quotationId)
{
    if (Navigator* nav = Navigator::of(this)) {
        // The form may stay open for a long time; the QPointer turns null if this screen is
        // destroyed meanwhile, and the callback then does nothing.
        QPointer<QuotationsListScreen> self(this);
        nav->push(new QuotationFormScreen(quotationId), [self](const QVariant& result) {
            // The form closes with true only after a save, so leaving it without saving skips the
            // reload.
            if (!self || !result.toBool())
                return;
            // The frame is told of the save before the reload, so that it can take the saved
            // result into account when the rows are fetched.
            self->m_frame->followSaved(result);
            self->fetchQuotations();
        });
    }
}

void QuotationsListScreen::printQuotation(qint64 id)
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("quotation"), id));
}

void QuotationsListScreen::deleteQuotation(qint64 id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Quotation"),
        QStringLiteral("Are you sure you want to delete this quotation? This cannot be undone."),
        [id] {
            // The id is captured by value in both lambdas, so the deletion does not depend on this
            // method's locals.
            return LocalDatabaseService::instance().run(
                [id](DatabaseHandle& db) { return QuotationService::deleteQuotation(db, id); });
        },
        QStringLiteral("Quotation deleted."));
}

void QuotationsListScreen::convertToSale(qint64 id, const QString& quotationNo)
{
    // A conversion is already running while m_progress is set, so the question is not even asked.
    if (m_progress)
        return;
    const QString text = QStringLiteral("This will instantly generate a live Sale Invoice for ") + quotationNo
                         + QStringLiteral(", deduct inventory from batches, and update the customer ledger.\n\nProceed?");
    QPointer<QuotationsListScreen> self(this);
    Dialogs::confirm(this, QStringLiteral("Convert to Sale?"), text, QStringLiteral("Convert Now"), false, [self, id](bool yes) {
        // Checked again because time passes while the question is open: the screen may be gone, or
        // another conversion may have started since the first check.
        if (!yes || !self || self->m_progress)
            return;
        // The callback keeps its own guarded pointer, since m_progress is a plain one and would
        // not notice the overlay being destroyed early.
        QPointer<ProgressOverlay> progress = new ProgressOverlay(self);
        self->m_progress = progress;
        progress->open();
        // Tenant and date are read before the write is started and passed in as copies, so the
        // sale carries the day on which the user confirmed.
        const qint64 tenantId = Preferences::currentTenantId();
        const QDate today = Clock::now().date();
        HeldWrite::run(
            self.data(),
            [id, tenantId, today](DatabaseHandle& db) { return QuotationService::convertToSale(db, id, tenantId, today); },
            [self, progress](const Outcome& outcome) {
                if (progress)
                    progress->finish();
                // Ends the running state: progressDialog() returns null again and convertToSale()
                // accepts a new request.
                self->m_progress = nullptr;
                // The reload depends on what report() returns, so that the row is fetched anew,
                // with its changed status and buttons, once the conversion is done.
                if (SaveEnding::report(self, outcome, QStringLiteral("Converted to Sale successfully!")))
                    self->fetchQuotations();
            });
    }, {.icon = QStringLiteral("auto_awesome"), .iconColour = Brand::green});
}

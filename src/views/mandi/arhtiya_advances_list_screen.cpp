/*
 * Shows the open advances in a searchable register, with three totals beside the search and a
 * button for a new advance. A reload fetches rows first; the frame's loadFinished signal then
 * starts a second database job for the totals, and showTotals() puts them into the labels. Editing
 * goes through the stored row before the form is pushed, and a true result from the form reloads
 * the register. Marking an advance as repaid asks first, then runs the write and reloads if it
 * succeeded.
 */
#include "views/mandi/arhtiya_advances_list_screen.h"

#include "services/async.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/mandi/arhtiya_advance_form_screen.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"
#include "widgets/save_ending.h"

#include <QPushButton>

#include <QApplication>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One figure of the summary bar: a small grey caption above the value in
// bold, in the figure's tone (none: the text colour).
QWidget* summaryStat(const QString& label, QLabel** value, const QString& tone, const QString& name)
{
    // The box is returned for the layout, while the value label goes back through the pointer
    // argument, because showTotals() rewrites its text after each load.
    auto* box = new QWidget;
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(12, 4, 12, 4);
    lay->setSpacing(2);
    auto* caption = new QLabel(label);
    caption->setProperty("role", QStringLiteral("caption"));
    *value = new QLabel;
    (*value)->setObjectName(name);
    (*value)->setProperty("role", QStringLiteral("figure"));
    if (!tone.isEmpty())
        (*value)->setProperty("tone", tone);
    lay->addWidget(caption);
    lay->addWidget(*value);
    return box;
}

// A vertical line between two figures of the summary bar; it has no parent until a layout takes it
// in.
QFrame* rule()
{
    auto* r = new QFrame;
    r->setFrameShape(QFrame::VLine);
    return r;
}

} // namespace

ArhtiyaAdvancesListScreen::ArhtiyaAdvancesListScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("arhtiyaAdvancesListScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by farmer name or phone..."), 3, 7);
    m_frame->setEmptyText(QStringLiteral("No Active Advances\nClick 'Give Advance' to issue an Udhaar."),
                          QStringLiteral("account_balance_wallet"));

    // buildTotals() creates the three labels that showTotals() writes to, so this order must stay.
    // The second call shows the default totals until the first load is done.
    m_frame->setBesideSearch(buildTotals());
    showTotals();
    setAdvanceColumns();
    m_frame->setRowActivated([this](const Row& r) { navigateToForm(r); });
    // The loader is handed the search text, an optional id bound and a row limit for each window
    // of rows. The clock is read inside the job, so each window is worked out for the moment it is
    // loaded and not for when the screen was opened.
    m_frame->setLoader(RegisterFrame::windowLoader([](DatabaseHandle& db, const QString& search,
                                                      std::optional<qint64> beforeId, int limit) {
                           return Advances::loadRegisterPage(db, Clock::now(), search, beforeId, limit);
                       }),
                       QStringLiteral("Error fetching advances: "));
    // The totals always cover every open advance, whatever the search shows;
    // read after the first rows, which need not wait for them.
    connect(m_frame, &RegisterFrame::loadFinished, this, [this] {
        const QDateTime now = Clock::now();
        whenFinished(this,
                     LocalDatabaseService::instance().run([now](DatabaseHandle& db) { return Advances::loadTotals(db, now); }),
                     [this](QFuture<Advances::Totals> done) {
                         // A failed read leaves the previous totals in m_totals, and showTotals()
                         // simply draws them again.
                         if (auto totals = valueOf(done, QStringLiteral("Error fetching advances: ")))
                             m_totals = std::move(*totals);
                         showTotals();
                     });
    });
    RegisterFrame::mount(this, m_frame, QStringLiteral("Advances (Udhaar)"), QStringLiteral("Advances (Udhaar)"),
                         RegisterFrame::floatingButton(QStringLiteral("Give Advance"), [this] { navigateToForm(); }));
    // The first load starts only once the columns, the loader and the loadFinished handler are in
    // place; started earlier, it could finish without bringing the totals.
    fetchAdvances();
}

// Principal, interest and the total due across every open advance, beside the search.
QWidget* ArhtiyaAdvancesListScreen::buildTotals()
{
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("advanceTotals"));
    auto* sl = new QHBoxLayout(summary);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(summaryStat(QStringLiteral("Principal Out"), &m_principal, {}, QStringLiteral("principalOut")));
    sl->addWidget(rule());
    sl->addWidget(summaryStat(QStringLiteral("Accrued Interest"), &m_interest, QStringLiteral("red"), QStringLiteral("accruedInterest")));
    sl->addWidget(rule());
    sl->addWidget(summaryStat(QStringLiteral("Total Market Due"), &m_due, QStringLiteral("green"), QStringLiteral("totalMarketDue")));
    return summary;
}

void ArhtiyaAdvancesListScreen::setAdvanceColumns()
{
    // The order of the headings fixes the column numbers used in the switch: "Principal" is the
    // third heading, so its cells come from case 2. Moving or adding a heading means renumbering
    // the cases to match.
    m_frame->setColumns(
        {{QStringLiteral("Farmer / Party")},
         {QStringLiteral("Date & Duration")},
         {QStringLiteral("Principal"), true},
         {QStringLiteral("Interest / Accrued"), true},
         {QStringLiteral("Total Due"), true},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                // Only a null name becomes "Unknown"; an empty one is shown as it is. A null phone
                // reads as an empty string, so in both cases the second line is left out.
                const QVariant name = row.value(QStringLiteral("farmer_name"));
                const QString phone = row.value(QStringLiteral("phone")).toString();
                return RegisterCell::twoLines(name.isNull() ? QStringLiteral("Unknown") : name.toString(),
                                              phone.isEmpty() ? std::nullopt : std::optional<QString>(phone),
                                              Theme::mutedText());
            }
            case 1: {
                // Only the first ten characters are parsed, so a stored "2024-03-05T10:30:00" is
                // read as 2024-03-05. A missing or unreadable date gives an invalid QDate and
                // shows as a dash, while the elapsed days still come from their own column.
                const QDate d = QDate::fromString(row.value(QStringLiteral("advance_date")).toString().left(10),
                                                  QStringLiteral("yyyy-MM-dd"));
                return RegisterCell::twoLines(d.isValid() ? Format::dayMonthYear(d) : QStringLiteral("-"),
                                              QString::number(row.value(QStringLiteral("days_elapsed")).toLongLong())
                                                  + QStringLiteral(" Days Elapsed"),
                                              Theme::mutedText(), 12, false);
            }
            case 2: return RegisterCell::plain(Format::money(Format::readNumber(row.value(QStringLiteral("principal_amount")))));
            case 3:
                return RegisterCell::twoLines(Format::plain(row.value(QStringLiteral("interest_rate_monthly")))
                                                  + QStringLiteral("% / mo"),
                                              QStringLiteral("+ ") + Format::money(row.value(QStringLiteral("accrued_interest")).toDouble()),
                                              Brand::red, 12, false);
            case 4: return RegisterCell::chipOf(Format::money(row.value(QStringLiteral("total_due")).toDouble()), Brand::green);
            // Takes the one remaining column, the action buttons. An id that is not a whole number
            // stays empty here, and clearAdvance() turns it down later.
            default: {
                bool ok = false;
                const qint64 n = row.value(QStringLiteral("id")).toString().toLongLong(&ok);
                const std::optional<qint64> id = ok ? std::optional<qint64>(n) : std::nullopt;
                const QString name = row.value(QStringLiteral("farmer_name")).toString();
                // The callbacks run long after this function has returned, so they hold copies of
                // the row, id and name and not references to them.
                return RegisterCell::buttons(
                    {{QStringLiteral("edit"), QStringLiteral("Edit Advance"), RegisterFrame::editColor(),
                      [this, row] { navigateToForm(row); }},
                     {QStringLiteral("check_circle"), QStringLiteral("Mark as Repaid"), Brand::green,
                      [this, id, name] { clearAdvance(id, name); }}});
            }
            }
        });
}

void ArhtiyaAdvancesListScreen::showTotals()
{
    // Runs once during construction and again after each totals read, whether that read succeeded
    // or not.
    m_principal->setText(Format::money(m_totals.principal));
    m_interest->setText(QStringLiteral("+ ") + Format::money(m_totals.interest));
    m_due->setText(Format::money(m_totals.due()));
}

// Reloading the rows also refreshes the totals, because the loadFinished handler reads them again;
// callers need not do it themselves.
void ArhtiyaAdvancesListScreen::fetchAdvances()
{
    m_frame->reload();
}

// Both paths end in openForm(): a new advance gets there at once, an edit only after openStored()
// has delivered the full row.
void ArhtiyaAdvancesListScreen::navigateToForm(const std::optional<Row>& advance)
{
    if (!advance) {
        openForm(std::nullopt);
        return;
    }
    // The register holds only the shown columns; the form gets the stored advance.
    m_frame->openStored(this, *advance, &Advances::loadAdvance, [this](const Row& stored) { openForm(stored); });
}

void ArhtiyaAdvancesListScreen::openForm(const std::optional<Row>& advance)
{
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    // The callback runs when the form comes back, and this screen may have been destroyed by then.
    // The QPointer turns null in that case, which a captured "this" would not.
    QPointer<ArhtiyaAdvancesListScreen> self(this);
    nav->push(new ArhtiyaAdvanceFormScreen(advance), [self](const QVariant& result) {
        if (!self || !result.toBool())
            return;
        // The form's result is passed on whole, not just as true or false, and before the reload
        // is started.
        self->m_frame->followSaved(result);
        self->fetchAdvances();
    });
}

void ArhtiyaAdvancesListScreen::clearAdvance(std::optional<qint64> id, const QString& farmerName)
{
    // Guards two waits, the open dialog and the write after it, since the screen can go away
    // during either.
    QPointer<ArhtiyaAdvancesListScreen> self(this);
    Dialogs::confirm(this, QStringLiteral("Mark as Repaid?"),
                     QStringLiteral("Are you sure you want to manually clear the advance for ") + farmerName
                         + QStringLiteral("?\n\n(Note: This is usually done automatically when you generate a Purchase "
                                          "Bill for their crop)."),
                     QStringLiteral("Yes, Mark Repaid"), false, [self, id](bool yes) {
                         if (!yes || !self)
                             return;
                         // A row without a usable id is refused only after the user has agreed,
                         // through the same reporting that a finished write uses.
                         if (!id) {
                             SaveEnding::report(self, Outcome::refused(QString::fromUtf8(Advances::kClearFailed)), {});
                             return;
                         }
                         // Read after the confirmation, so the time passed on is that of the
                         // decision and not of the dialog's opening.
                         const QDateTime now = Clock::now();
                         // The write captures just the id and the time, so it touches no widget;
                         // everything that needs the screen is left to the callback that follows.
                         HeldWrite::run(
                                      self.data(),
                                      [id = *id, now](DatabaseHandle& db) { return Advances::clearAdvance(db, id, now); },
                                      [self](const Outcome& out) {
                                          // Only a successful outcome reloads, which takes the
                                          // cleared advance out of the list of open ones and
                                          // brings the totals up to date.
                                          if (SaveEnding::report(self, out, QString::fromUtf8(Advances::kCleared)))
                                              self->fetchAdvances();
                                      },
                                      QStringLiteral("Advance Clear Error: "));
                     }, {.icon = QStringLiteral("check_circle"), .iconColour = Brand::green, .cancelVariant = QStringLiteral("muted")});
}

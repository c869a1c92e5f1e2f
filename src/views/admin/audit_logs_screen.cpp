/*
 * Shows the audit log of one selected day, with buttons to step a day, a date field and a refresh.
 * m_selected holds the day: stepping and picking both change it, call showSelected() to bring the
 * bar in line and then fetchLogs() to read that day. The first fetch waits until AdminGate has
 * confirmed the user, and each read also passes the signed-in actor along with the day.
 */
#include "views/admin/audit_logs_screen.h"

#include "services/admin/audit_log.h"
#include "services/clock.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "views/admin/admin_gate.h"
#include "widgets/register_frame.h"
#include "widgets/typed_date_edit.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QToolButton* barButton(const QString& icon, const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    // Any name other than the two day steps gets the refresh tooltip, so a further button would
    // need a case of its own.
    b->setToolTip(name == QStringLiteral("previousDay")   ? QStringLiteral("Previous Day")
                  : name == QStringLiteral("nextDay")     ? QStringLiteral("Next Day")
                                                          : QStringLiteral("Refresh Logs"));
    b->setIcon(Icons::icon(icon, Theme::textColor(), 22));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    return b;
}

} // namespace

AuditLogsScreen::AuditLogsScreen(QWidget* parent) : QWidget(parent), m_selected(Clock::now())
{
    setObjectName(QStringLiteral("auditLogsScreen"));
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto* previous = barButton(QStringLiteral("chevron_left"), QStringLiteral("previousDay"), body);
    m_day = new TypedDateEdit(body);
    m_day->setObjectName(QStringLiteral("selectedDay"));
    m_day->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_day->setCalendarPopup(true);
    m_day->setProperty("calendarIcon", true);
    m_day->setMinimumDate(QDate(2020, 1, 1));
    // Measured with the application's style applied: its font and padding,
    // not the bare widget's, decide whether the year fits.
    m_day->ensurePolished();
    // Takes the wider of the style's own hint and a measured sample. The sample has eleven
    // characters where a shown date such as 05/03/2024 has ten, and 72 more pixels are added
    // around it.
    m_day->setMinimumWidth(std::max(m_day->sizeHint().width(),
                                    m_day->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 72));
    m_next = barButton(QStringLiteral("chevron_right"), QStringLiteral("nextDay"), body);
    auto* refresh = barButton(QStringLiteral("refresh"), QStringLiteral("refreshLogs"), body);
    bar->addWidget(previous);
    bar->addWidget(m_day);
    bar->addWidget(m_next);
    bar->addStretch(1);
    bar->addWidget(refresh);
    col->addLayout(bar);

    m_frame = new RegisterFrame;
    m_frame->setEmptyText(QStringLiteral("No activity recorded on this date."), QStringLiteral("shield"));
    m_frame->setColumns({{QStringLiteral("Time")},
                         {QStringLiteral("User")},
                         {QStringLiteral("Action")},
                         {QStringLiteral("Module")},
                         {QStringLiteral("Description"), false, 0, 350},
                         {QStringLiteral("IP Address")}},
                        [](const Row& row, int column) -> RegisterCell {
                            // The raw row is turned into display texts for each cell asked for;
                            // every column below picks its part from the result.
                            const AuditLog::Line line = AuditLog::present(row);
                            switch (column) {
                            case 0: return RegisterCell::plain(line.time);
                            case 1: return RegisterCell::iconText(QStringLiteral("person"), Brand::muted, line.user);
                            case 2: return RegisterCell::chipOf(line.badge, line.badgeColor);
                            case 3: {
                                RegisterCell cell = RegisterCell::plain(line.module);
                                cell.color = Brand::green;
                                return cell;
                            }
                            case 4: {
                                RegisterCell cell = RegisterCell::plain(line.description);
                                cell.maxLines = 2;
                                return cell;
                            }
                            default: {
                                RegisterCell cell = RegisterCell::mutedText(line.ipAddress);
                                cell.monospaced = true;
                                return cell;
                            }
                            }
                        });
    col->addWidget(m_frame, 1);

    connect(previous, &QToolButton::clicked, this, [this] { changeDateBy(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { changeDateBy(1); });
    connect(refresh, &QToolButton::clicked, this, &AuditLogsScreen::fetchLogs);
    // Also fires when code changes the date, which is why showSelected() blocks the field's
    // signals.
    connect(m_day, &QDateEdit::dateChanged, this, &AuditLogsScreen::selectDay);
    RegisterFrame::mount(this, body, QStringLiteral("Security Audit Logs"), QStringLiteral("Security Audit Logs"), nullptr);
    showSelected();
    // Comes last, after the body has been mounted. No log is read until the check has passed,
    // because the first fetch is made in this callback.
    AdminGate::guard(this, body, [this] { fetchLogs(); });
}

void AuditLogsScreen::showSelected()
{
    // Without the blocker, setting the limit or the date could emit dateChanged and run
    // selectDay(), which would set m_selected to midnight and fetch the logs once more.
    const QSignalBlocker quiet(m_day);
    const QDateTime now = Clock::now();
    // The limit is set again on each call and before the date, because the field does not accept a
    // date beyond its maximum. On a screen left open past midnight, the new day would otherwise
    // still lie outside the old limit.
    m_day->setMaximumDate(now.date());
    m_day->setDate(m_selected.date());
    // The forward button follows the selection and the current time, so it has to be updated
    // whenever either may have moved.
    m_next->setEnabled(AuditLog::canStepForward(m_selected, now));
}

void AuditLogsScreen::fetchLogs()
{
    const QDate day = m_selected.date();
    const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
    // Day and actor are captured by value, so each fetch needs a new loader; reload() alone would
    // read the earlier day again.
    m_frame->setLoader(
        RegisterFrame::databaseLoader([day, actor](DatabaseHandle& db) { return AuditLog::readDay(db, day, actor); }),
        QStringLiteral("Error fetching audit logs: "));
    m_frame->reload();
}

void AuditLogsScreen::changeDateBy(int days)
{
    // The current time is passed in with the step, and the day that comes back becomes the
    // selection. For the previous button days is -1, for the next button 1.
    m_selected = AuditLog::stepDay(m_selected, days, Clock::now());
    showSelected();
    fetchLogs();
}

void AuditLogsScreen::selectDay(const QDate& day)
{
    // A picked day is stored as its midnight, while the constructor stores the current time of
    // day. The comparison covers both date and time, so it stops a repeated pick of a day that was
    // itself picked before.
    const QDateTime picked(day, QTime(0, 0));
    if (!day.isValid() || picked == m_selected)
        return;
    m_selected = picked;
    showSelected();
    fetchLogs();
}

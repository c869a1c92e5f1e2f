/*
 * Lets the user step through days, set a status for each employee and store the whole day in one
 * write. m_selected, m_rows, m_loading and m_saving hold the state, and rebuild() turns them into
 * what the widgets show, so it has to run after they change. A load fills m_rows, from which
 * buildCards() makes one card per row; a click on a chip travels through the card's statusChosen
 * signal back into the row with the same index. Saving sends a copy of the rows to the database
 * and, when that succeeds, loads the day again.
 */
#include "views/hr/attendance_screen.h"

#include "services/async.h"
#include "services/clock.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/held_keys.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/hr/hr_widgets.h"
#include "widgets/register_frame.h"
#include "widgets/save_ending.h"
#include "widgets/spinner.h"
#include "widgets/typed_date_edit.h"

#include <QCalendarWidget>
#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using AttendanceService::DayRow;

namespace {

constexpr int kGap = 16;
constexpr int kMargin = 24;

// The card's circle of initials; a label still, so its text reads as one.
class InitialsAvatar : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces the label's own painting entirely, so the initials must be drawn here too.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withAlpha(Brand::green, 0.15));
        // The shorter side sets the diameter, which keeps the shape a circle in a label that is
        // not square.
        const int side = std::min(width(), height());
        const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        p.drawEllipse(circle);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(Brand::green);
        p.drawText(circle, Qt::AlignCenter, text());
    }
};

QString chipName(const QString& value)
{
    // Lower-casing alone would leave a space in the object name of "Half Day", so that value gets
    // its own; "Present" simply becomes "present".
    return value == QLatin1String("Half Day") ? QStringLiteral("halfDay") : value.toLower();
}

} // namespace

// ---------------------------------------------------------------- chip

AttendanceChip::AttendanceChip(const QString& label, const QString& value, QWidget* parent)
    : QAbstractButton(parent), m_value(value)
{
    setText(label);
    setObjectName(chipName(value));
    // A click toggles the chip by itself. Nothing here makes the chips exclusive; the card does
    // that in setStatus().
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(32);
}

QSize AttendanceChip::sizeHint() const
{
    // Leaves 8 on either side of the caption.
    return {fontMetrics().horizontalAdvance(text()) + 16, 32};
}

// Three statuses are matched by name; anything else, "Present" included, gets emerald.
QColor AttendanceChip::colorOf(const QString& status)
{
    if (status == QLatin1String(AttendanceService::kAbsent))
        return Brand::red;
    if (status == QLatin1String(AttendanceService::kHalfDay))
        return Brand::amber;
    if (status == QLatin1String(AttendanceService::kLeave))
        return Brand::blue;
    return Brand::emerald;
}

void AttendanceChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a one-pixel outline on pixel centres and keeps it inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor c = colorOf(m_value);
    QFont f = font();
    if (isChecked()) {
        p.setPen(QPen(c, 1.5));
        p.setBrush(Theme::withAlpha(c, 0.15));
        f.setBold(true);
    } else {
        p.setPen(QPen(Theme::border(), 1));
        p.setBrush(underMouse() ? Theme::withAlpha(Theme::mutedText(), 0.08) : Qt::transparent);
    }
    p.drawRoundedRect(r, 8, 8);
    p.setFont(f);
    p.setPen(isChecked() ? c : Theme::textColor());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------- card

AttendanceCard::AttendanceCard(const DayRow& row, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("attendanceCard_%1").arg(row.employeeId));
    // Painted as the other cards are: a rounded surface with a hairline border.
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* avatar = new InitialsAvatar(AttendanceService::initials(row.name));
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(40, 40);
    top->addWidget(avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("employeeName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setText(row.name);
    // An explicit minimum replaces the one a label derives from its text, so a long name cannot
    // force the card, and with it the grid column, to grow wider.
    name->setMinimumWidth(40);
    auto* designation = new QLabel(row.designationName);
    designation->setObjectName(QStringLiteral("designation"));
    designation->setProperty("muted", true);
    designation->setMinimumWidth(40);
    names->addWidget(name);
    names->addWidget(designation);
    top->addLayout(names, 1);
    col->addLayout(top);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    // Paired by position with AttendanceService::statuses(), so both lists must keep the same
    // order. Only the caption is shortened: "Half" is shown, while the chip's value is the full
    // status.
    const QStringList labels{QStringLiteral("Present"), QStringLiteral("Absent"), QStringLiteral("Half"),
                             QStringLiteral("Leave")};
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new AttendanceChip(labels.at(i), AttendanceService::statuses().at(i), this);
        m_chips.append(chip);
        chips->addWidget(chip, 1);
        connect(chip, &AttendanceChip::clicked, this, [this, chip] {
            // The click has already toggled the chip. Setting the status again clears the other
            // three and relights this one, so clicking the lit chip does not leave the card
            // without a choice.
            setStatus(chip->value());
            emit statusChosen(chip->value());
        });
    }
    col->addLayout(chips);
    // Must come after the loop, because it works on the chips collected there.
    setStatus(row.status);
}

void AttendanceCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::border(), 1));
    p.setBrush(Theme::surface());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Changes only the chips and emits nothing: statusChosen comes from clicks alone. Code that sets a
// status this way has to update the row itself, as markAll() does.
void AttendanceCard::setStatus(const QString& status)
{
    // A stored status outside the four lights no chip.
    for (AttendanceChip* chip : m_chips)
        chip->setChecked(chip->value() == status);
}

// Returns an empty string when no chip is lit.
QString AttendanceCard::chosenStatus() const
{
    for (AttendanceChip* chip : m_chips) {
        if (chip->isChecked())
            return chip->value();
    }
    return {};
}

// ---------------------------------------------------------------- screen

int AttendanceScreen::gridColumns(int width)
{
    // The limits are exclusive: a width of 1200 still gives three columns, 1201 gives four, and
    // 600 gives one.
    if (width > 1200)
        return 4;
    if (width > 900)
        return 3;
    if (width > 600)
        return 2;
    return 1;
}

AttendanceScreen::AttendanceScreen(QWidget* parent) : QWidget(parent), m_selected(Clock::now())
{
    setObjectName(QStringLiteral("attendanceScreen"));
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    col->addWidget(buildTopBar());

    buildStack();
    col->addWidget(m_stack, 1);

    auto* bottom = new QWidget;
    auto* bottomLay = new QHBoxLayout(bottom);
    bottomLay->setContentsMargins(16, 12, 16, 12);
    bottomLay->addStretch();
    // Also fills in m_saveSpinner, which rebuild() passes to setBusy() together with the button.
    m_save = HrWidgets::busyButton(QStringLiteral("SAVE ATTENDANCE"), 48, &m_saveSpinner);
    m_save->setFixedWidth(250);
    bottomLay->addWidget(m_save);
    col->addWidget(bottom);

    connect(m_previous, &QToolButton::clicked, this, [this] { changeDateBy(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { changeDateBy(1); });
    connect(m_dateChip, &QPushButton::clicked, this, &AttendanceScreen::pickDate);
    connect(m_markAll, &QPushButton::clicked, this, &AttendanceScreen::markAll);
    connect(m_save, &QPushButton::clicked, this, &AttendanceScreen::saveAttendance);

    RegisterFrame::mount(this, body, QStringLiteral("Daily Attendance"), QStringLiteral("Daily Attendance"), nullptr);
    // Comes last because it calls rebuild(), which uses the date chip, the arrows, the stack and
    // the save button; those pointers have no value until they are built above.
    fetchAttendance();
}

// The day with its arrows, and marking everyone present.
QWidget* AttendanceScreen::buildTopBar()
{
    auto* topBar = new QWidget;
    auto* top = new QHBoxLayout(topBar);
    top->setContentsMargins(16, 12, 16, 12);
    top->setSpacing(8);
    m_previous = new QToolButton;
    m_previous->setObjectName(QStringLiteral("previousDay"));
    m_previous->setToolTip(QStringLiteral("Previous Day"));
    m_previous->setIcon(Icons::icon(QStringLiteral("chevron_left"), Theme::textColor(), 26));
    m_previous->setAutoRaise(true);
    m_dateChip = new QPushButton(Icons::icon(QStringLiteral("calendar_today"), Brand::green, 18), QString());
    m_dateChip->setObjectName(QStringLiteral("dateChip"));
    m_dateChip->setProperty("variant", QStringLiteral("text"));
    m_dateChip->setCursor(Qt::PointingHandCursor);
    // Gets no icon here: rebuild() sets one in a colour that depends on whether the arrow is
    // enabled.
    m_next = new QToolButton;
    m_next->setObjectName(QStringLiteral("nextDay"));
    m_next->setToolTip(QStringLiteral("Next Day"));
    m_next->setAutoRaise(true);
    m_markAll = new QPushButton(Icons::icon(QStringLiteral("done_all"), Qt::white, 18), QStringLiteral("Mark All Present"));
    m_markAll->setObjectName(QStringLiteral("markAllPresent"));
    m_markAll->setCursor(Qt::PointingHandCursor);
    top->addWidget(m_previous);
    top->addWidget(m_dateChip);
    top->addWidget(m_next);
    top->addStretch();
    top->addWidget(m_markAll);
    return topBar;
}

// A spinner while loading, a note when nobody is active, else the cards' grid.
void AttendanceScreen::buildStack()
{
    m_stack = new QStackedWidget;
    // The order in which pages are added matters, since rebuild() selects them by index: 0
    // spinner, 1 empty note, 2 grid.
    m_stack->addWidget(centredSpinner());
    auto* empty = new QWidget;
    auto* emptyCol = new QVBoxLayout(empty);
    emptyCol->addStretch();
    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(Icons::icon(QStringLiteral("event_busy"), Theme::withAlpha(Theme::mutedText(), 0.5), 72).pixmap(72, 72));
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto* emptyText = new QLabel(QString::fromLatin1(AttendanceService::kNoActiveEmployees));
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(emptyIcon);
    emptyCol->addWidget(emptyText);
    emptyCol->addStretch();
    m_stack->addWidget(empty);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("attendanceGrid"));
    // Makes the grid follow the viewport's width, from which layoutCards() works out the columns.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_gridLayout->setSpacing(kGap);
    // Keeps a few rows together at the top; otherwise they would spread over the full height.
    m_gridLayout->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(m_grid);
    // The viewport is watched, not the screen, because its width also changes when a scroll bar
    // appears or goes.
    m_scroll->viewport()->installEventFilter(this);
    m_stack->addWidget(m_scroll);
}

// Brings everything except the cards in line with the current state. It only reads that state, so
// calling it more often than needed does no harm.
void AttendanceScreen::rebuild()
{
    const QDateTime now = Clock::now();
    m_dateChip->setText(AttendanceService::displayDate(m_selected.date(), now.date()));
    const bool forward = AttendanceService::canMoveForward(m_selected, now);
    m_next->setEnabled(forward);
    m_next->setIcon(Icons::icon(QStringLiteral("chevron_right"),
                                forward ? Theme::textColor() : Theme::withAlpha(Theme::mutedText(), 0.4), 26));
    m_markAll->setVisible(!m_loading && !m_rows.isEmpty());
    HrWidgets::setBusy(m_save, m_saveSpinner, QStringLiteral("SAVE ATTENDANCE"), m_saving);
    // Loading blocks saving too: once another day is chosen, m_selected names it while m_rows
    // still holds the previous day's rows until the load ends.
    m_save->setEnabled(!m_loading && !m_saving);
    // Loading is tested first, so the empty note does not show while rows are still on their way.
    m_stack->setCurrentIndex(m_loading ? 0 : m_rows.isEmpty() ? 1 : 2);
}

void AttendanceScreen::fetchAttendance()
{
    m_loading = true;
    rebuild();
    // Numbers each load so that only the latest one counts. If a second day is chosen while load 5
    // runs, that starts load 6; the result of 5 is dropped, and the spinner stays until 6 arrives.
    // loadFinished is likewise emitted only for the latest.
    const int serial = ++m_loadSerial;
    // Copied so that the database work does not read m_selected, which may change in the meantime.
    const QDate day = m_selected.date();
    whenFinished(this, LocalDatabaseService::instance().run([day](DatabaseHandle& db) {
        return AttendanceService::loadDay(db, day);
    }),
                 [this, serial](QFuture<QList<DayRow>> done) {
                     if (serial != m_loadSerial)
                         return;
                     if (auto rows = valueOf(done, QStringLiteral("Error fetching attendance locally: "))) {
                         m_rows = std::move(*rows);
                         buildCards();
                     } else {
                         Notice::error(this, QString::fromLatin1(AttendanceService::kLoadFailed));
                     }
                     m_loading = false;
                     rebuild();
                     emit loadFinished();
                 });
}

void AttendanceScreen::buildCards()
{
    // Deleting a card also takes it out of the grid layout. The list is cleared straight after, as
    // its pointers are no longer valid.
    qDeleteAll(m_cards);
    m_cards.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        auto* card = new AttendanceCard(m_rows.at(i), m_grid);
        // Card i and row i belong to the same employee, so the index is enough to find the row. It
        // is checked because m_rows is replaced before the old cards are deleted.
        connect(card, &AttendanceCard::statusChosen, this, [this, i](const QString& status) {
            if (i < m_rows.size())
                m_rows[i].status = status;
        });
        m_cards.append(card);
    }
    // gridColumns() does not return 0, so this makes layoutCards() place the new cards even when
    // the column count is the same as before.
    m_columns = 0;
    layoutCards();
}

void AttendanceScreen::layoutCards()
{
    const int width = m_scroll->viewport()->width();
    const int columns = gridColumns(width);
    // Used only to derive the height; the real width comes from the column stretches. A viewport
    // of 900 gives two columns, (900 - 48 - 16) / 2 = 418 and a height of 149. At 1000 there are
    // three columns of 306, whose 109 is raised to the minimum of 112.
    const int cardWidth = qMax(120, (width - 2 * kMargin - kGap * (columns - 1)) / columns);
    const int cardHeight = qMax(112, int(cardWidth / 2.8));
    // Most resizes keep the column count, so the cards are placed again only when it changes; the
    // heights below are set every time.
    if (columns != m_columns) {
        for (AttendanceCard* card : m_cards)
            m_gridLayout->removeWidget(card);
        // Fills row by row: with three columns, the card at index 4 lands in row 1, column 1.
        for (int i = 0; i < m_cards.size(); ++i)
            m_gridLayout->addWidget(m_cards.at(i), i / columns, i % columns);
        // Runs over all four possible columns to reset those no longer used. After a change from
        // four to two, the old stretches would otherwise keep half the width empty.
        for (int c = 0; c < 4; ++c)
            m_gridLayout->setColumnStretch(c, c < columns ? 1 : 0);
        m_columns = columns;
    }
    for (AttendanceCard* card : m_cards)
        card->setFixedHeight(cardHeight);
}

bool AttendanceScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only reacts to the resize; the event is then passed on, so the scroll area still handles it.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutCards();
    return QWidget::eventFilter(watched, event);
}

void AttendanceScreen::markAll()
{
    // Rows and cards are changed separately because setStatus() does not signal back to the rows.
    // Nothing is stored until the day is saved.
    AttendanceService::markAllPresent(m_rows);
    for (AttendanceCard* card : m_cards)
        card->setStatus(QString::fromLatin1(AttendanceService::kPresent));
}

void AttendanceScreen::saveAttendance()
{
    // Guards direct calls as well as the button: no rows means nothing to store, and a write or
    // load under way must end first.
    if (m_rows.isEmpty() || m_saving || m_loading)
        return;
    m_saving = true;
    rebuild();
    const QDate day = m_selected.date();
    // The write gets its own copies of the day, the rows and the tenant, so later changes on the
    // screen do not alter what is being stored.
    const QList<DayRow> rows = m_rows;
    const qint64 tenant = Preferences::currentTenantId();
    HeldWrite::run(this, [=](DatabaseHandle& db) {
        return AttendanceService::saveDay(db, day, rows, tenant);
    },
                 [this](const Outcome& outcome) {
                     // The reload sets the loading flag before the saving flag clears.
                     if (SaveEnding::report(this, outcome, QString::fromLatin1(AttendanceService::kSaved)))
                         fetchAttendance();
                     m_saving = false;
                     rebuild();
                     // Sent for failures too, with the result as its argument. By now isSaving()
                     // is false, and isLoading() is true if the reload has begun.
                     emit saveFinished(outcome.isDone());
                 });
}

void AttendanceScreen::changeDateBy(int days)
{
    setSelected(AttendanceService::moveDate(m_selected, days, Clock::now()));
}

void AttendanceScreen::setSelected(const QDateTime& moment)
{
    // Must be set before fetchAttendance(), which takes the day to load from it.
    m_selected = moment;
    rebuild();
    fetchAttendance();
}

void AttendanceScreen::pickDate()
{
    auto* host = new OverlayHost(this, HrWidgets::sheetOptions(this, 420));
    host->setObjectName(QStringLiteral("datePicker"));
    auto* lay = new QVBoxLayout(host->panel());
    lay->setContentsMargins(16, 16, 16, 16);
    lay->addLayout(HrWidgets::sheetHeading(host, QStringLiteral("Select Date")));
    const QDate today = Clock::now().date();
    // A day typed in the entry (as it shows it) or picked on the calendar.
    auto* picker = new DateCalendar(m_selected.date(), AttendanceService::earliestPickableDate(), today,
                                    QStringLiteral("dd/MM/yyyy"));
    picker->calendar()->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    lay->addWidget(picker);
    // Tied to the host, so the connection ends when the picker is destroyed.
    connect(picker, &DateCalendar::chosen, host, [this, host](const QDate& date) {
        const QDateTime picked(date, QTime(0, 0));
        host->accept();
        // A picked day is held as its midnight, so picking that same day again just closes the
        // picker without another load.
        if (picked != m_selected)
            setSelected(picked);
    });
    host->place();
    host->open();
}

#include "widgets/typed_date_edit.h"

#include "services/clock.h"
#include "ui/notice.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// Longer than any date shown; what is typed beyond it is no date anyway.
constexpr int kTypedDateMaxLength = 32;

// Runs `work` on the entry's line with its validator set aside: the toolkit's
// validator mends a half-typed date as it reads it ("31/02" to "28/02").
template <typename Work>
void unvalidated(QLineEdit* line, Work work)
{
    const QValidator* validator = line->validator();
    line->setValidator(nullptr);
    work();
    line->setValidator(validator);
}
} // namespace

namespace {
bool hasYear(const QString& format)
{
    return format.contains(QLatin1Char('y'));
}

bool hasTime(const QString& format)
{
    static const QRegularExpression time(QStringLiteral("[hHm]"));
    return format.contains(time);
}
} // namespace

namespace {
// `typed` read in `pattern`, a day, month or hour with or without its leading zero.
QDateTime readTypedIn(const QString& typed, QString pattern)
{
    const QDateTime exact = QDateTime::fromString(typed, pattern);
    if (exact.isValid())
        return exact;
    // A one-letter day, month or hour reads one or two digits: "05" and "5" alike.
    static const QRegularExpression day(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression month(QStringLiteral("(?<!M)MM(?!M)"));
    static const QRegularExpression hour(QStringLiteral("(?<![hH])([hH])\\1(?![hH])"));
    pattern.replace(day, QStringLiteral("d")).replace(month, QStringLiteral("M")).replace(hour, QStringLiteral("\\1"));
    return QDateTime::fromString(typed, pattern);
}

// A 29 February lies at most this many years from any day (eight across a
// century that has none).
constexpr int kYearsToLeapDay = 4;
} // namespace

QDateTime TypedDate::readDateTime(const QString& text, const QString& format, const QDate& today)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    if (hasYear(format))
        return readTypedIn(typed, format);
    // Without a year, the one that puts the day nearest to today: "31/12"
    // typed on 1 January is the day before, not a day a year ahead. Read
    // with each year given: without one, 29/2 would be read in 1900.
    QDateTime nearest;
    qint64 nearestDays = 0;
    for (int year = today.year() - kYearsToLeapDay; year <= today.year() + kYearsToLeapDay; ++year) {
        const QDateTime read = readTypedIn(typed + QStringLiteral(" %1").arg(year, 4, 10, QLatin1Char('0')),
                                           format + QStringLiteral(" yyyy"));
        if (!read.isValid())
            continue;
        // A tie (a day half a year off) goes to the earlier year: what is
        // entered has mostly happened already.
        const qint64 days = qAbs(today.daysTo(read.date()));
        if (!nearest.isValid() || days < nearestDays) {
            nearest = read;
            nearestDays = days;
        }
    }
    return nearest;
}

QString TypedDate::shownPattern(const QString& format)
{
    QString pattern = format;
    pattern.replace(QLatin1Char('d'), QLatin1Char('D')).replace(QLatin1Char('y'), QLatin1Char('Y'));
    pattern.replace(QStringLiteral("AP"), QStringLiteral("AM/PM")).replace(QStringLiteral("ap"), QStringLiteral("am/pm"));
    return pattern;
}

// ---- the typing

template <class Edit>
TypedEntry<Edit>::TypedEntry(QWidget* parent) : Edit(parent)
{
    // A value set from outside (the calendar pop-up, a range dragging its
    // other end) replaces whatever was being typed.
    QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (m_typing)
            endTyping();
    });
}

template <class Edit>
QDateTime TypedEntry<Edit>::typedValue() const
{
    return TypedDate::readDateTime(this->lineEdit()->text(), this->displayFormat(), Clock::now().date());
}

template <class Edit>
QString TypedEntry<Edit>::problem() const
{
    if (!m_typing)
        return {};
    const QString format = this->displayFormat();
    const QString typed = this->lineEdit()->text().trimmed();
    const QString example = this->dateTime().toString(format);
    const QString pattern = TypedDate::shownPattern(format);
    const QString what = hasTime(format) ? QStringLiteral("date and time") : QStringLiteral("date");
    if (typed.isEmpty())
        return QStringLiteral("Type a %1 as %2, such as %3").arg(what, pattern, example);
    const QDateTime read = typedValue();
    if (!read.isValid())
        return QStringLiteral("\"%1\" is not a %2: type it as %3, such as %4").arg(typed, what, pattern, example);
    if (read < this->minimumDateTime() || read > this->maximumDateTime()) {
        // The bounds are days: shown with their year, whatever the entry shows.
        const QString bounds = hasYear(format) && !hasTime(format) ? format : QStringLiteral("d/M/yyyy");
        return QStringLiteral("%1 is outside the dates allowed: %2 to %3")
            .arg(typed, this->minimumDate().toString(bounds), this->maximumDate().toString(bounds));
    }
    return {};
}

template <class Edit>
bool TypedEntry<Edit>::settle()
{
    if (!m_typing)
        return true;
    if (const QString why = problem(); !why.isEmpty()) {
        Notice::show(this, why);
        return false;
    }
    const QDateTime typed = typedValue();
    endTyping();
    this->setDateTime(typed);
    // The same value typed another way ("05/03" for "5/3") shows as the entry shows it.
    restoreShown();
    return true;
}

template <class Edit>
void TypedEntry<Edit>::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QString text = e->text();
    if (mods == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint()) {
        typeText(text);
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        // A pasted value is typed at once: the toolkit's entry would fit it
        // into the part the cursor is in.
        if (const QString pasted = QGuiApplication::clipboard()->text().trimmed(); !pasted.isEmpty())
            typeText(pasted);
        e->accept();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!settle()) {
            // Refused: the dialog around does not act on the value shown.
            e->accept();
            return;
        }
        entered();
        if (!this->isVisible()) {
            // Its picker took the value and closed: Enter is spent.
            e->accept();
            return;
        }
        // The entry leaves Enter to the dialog around it (its default action).
        Edit::keyPressEvent(e);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (mods == Qt::NoModifier) {
            erase(e->key() == Qt::Key_Backspace);
            e->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Stepping starts from a value: the one typed, else the one shown.
        if (m_typing && !settle())
            restoreShown();
        break;
    default:
        break;
    }
    if (m_typing) {
        // Moving along or selecting the text typed, or a key the dialog
        // around answers (Escape): the line's own, so the entry's parts are
        // not looked for in a text that is no value yet. A key the line
        // leaves goes on to the dialog.
        toLine(e);
        return;
    }
    Edit::keyPressEvent(e);
}

template <class Edit>
void TypedEntry<Edit>::toLine(QEvent* e)
{
    unvalidated(this->lineEdit(), [this, e] { static_cast<QObject*>(this->lineEdit())->event(e); });
}

template <class Edit>
void TypedEntry<Edit>::focusInEvent(QFocusEvent* e)
{
    if (m_typing) {
        // The toolkit's entry shows its value again on a focus-in (the
        // window turned active): the text typed stays to be mended.
        toLine(e);
        QWidget::focusInEvent(e);
        return;
    }
    Edit::focusInEvent(e);
}

template <class Edit>
void TypedEntry<Edit>::focusOutEvent(QFocusEvent* e)
{
    // Judged when the clerk leaves the entry; not while the calendar pop-up
    // takes the focus for a moment, nor when the window goes.
    const bool left = e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason
                      && this->window()->isVisible();
    if (m_typing && left && settle()) {
        Edit::focusOutEvent(e);
        return;
    }
    if (m_typing) {
        // Refused or waiting: the text stays to be mended.
        toLine(e);
        QWidget::focusOutEvent(e);
        return;
    }
    Edit::focusOutEvent(e);
}

template <class Edit>
void TypedEntry<Edit>::typeText(const QString& text)
{
    QLineEdit* line = this->lineEdit();
    QString t = line->text();
    int from = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    int to = line->hasSelectedText() ? from + line->selectedText().size() : from;
    // The first key of a value typed over the one shown starts it afresh from
    // where the cursor or selection begins: after Home, the whole value.
    if (!m_typing)
        to = t.size();
    from = qBound(0, from, int(t.size()));
    to = qBound(from, to, int(t.size()));
    t.replace(from, to - from, text);
    if (t.size() > kTypedDateMaxLength)
        return;
    setTyped(t, from + int(text.size()));
}

template <class Edit>
void TypedEntry<Edit>::erase(bool back)
{
    QLineEdit* line = this->lineEdit();
    QString t = line->text();
    int at = line->cursorPosition();
    if (line->hasSelectedText()) {
        at = line->selectionStart();
        t.remove(at, line->selectedText().size());
    } else if (back && at > 0) {
        t.remove(--at, 1);
    } else if (!back && at < t.size()) {
        t.remove(at, 1);
    } else {
        return;
    }
    setTyped(t, at);
}

template <class Edit>
void TypedEntry<Edit>::setTyped(const QString& text, int cursor)
{
    // While a value is typed the line's signals rest: the toolkit's entry
    // would read each half-typed text as its parts and put the value back.
    m_typing = true;
    QLineEdit* line = this->lineEdit();
    line->blockSignals(true);
    unvalidated(line, [line, &text, cursor] {
        line->setText(text);
        line->setCursorPosition(cursor);
    });
}

template <class Edit>
void TypedEntry<Edit>::endTyping()
{
    m_typing = false;
    this->lineEdit()->blockSignals(false);
}

template <class Edit>
void TypedEntry<Edit>::restoreShown()
{
    const bool was = m_typing;
    m_typing = false;
    QLineEdit* line = this->lineEdit();
    const QString shown = this->textFromDateTime(this->dateTime());
    if (line->text() != shown) {
        // The entry never saw the typed text: its own state still holds the shown value.
        const QSignalBlocker quiet(line);
        line->setText(shown);
        line->setCursorPosition(int(shown.size()));
    }
    if (was)
        line->blockSignals(false);
}

template class TypedEntry<QDateEdit>;
template class TypedEntry<QDateTimeEdit>;

// ---- the entries

TypedDateEdit::TypedDateEdit(QWidget* parent) : TypedEntry<QDateEdit>(parent) {}

TypedDateEdit::TypedDateEdit(const QDate& date, QWidget* parent) : TypedDateEdit(parent)
{
    setDate(date);
}

bool TypedDateEdit::settleIn(QWidget* area)
{
    QList<QDateTimeEdit*> entries = area->findChildren<QDateTimeEdit*>();
    if (auto* self = qobject_cast<QDateTimeEdit*>(area))
        entries.prepend(self);
    for (QDateTimeEdit* entry : entries) {
        bool taken = true;
        if (auto* date = qobject_cast<TypedDateEdit*>(entry))
            taken = date->settle();
        else if (auto* dateTime = qobject_cast<TypedDateTimeEdit*>(entry))
            taken = dateTime->settle();
        if (!taken) {
            entry->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

TypedDateTimeEdit::TypedDateTimeEdit(const QDateTime& value, QWidget* parent) : TypedEntry<QDateTimeEdit>(parent)
{
    setDateTime(value);
}

// ---- entry and calendar

DateCalendar::DateCalendar(const QDate& date, const QDate& first, const QDate& last, const QString& format,
                           QWidget* parent)
    : QWidget(parent), m_entry(new TypedDateEdit(this)), m_calendar(new QCalendarWidget(this))
{
    m_entry->setObjectName(QStringLiteral("typedDate"));
    m_entry->setDisplayFormat(format);
    m_entry->setDateRange(first, last);
    m_entry->setDate(date);
    m_entry->setMinimumHeight(40);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(m_entry->date());
    m_calendar->setGridVisible(false);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(12);
    lay->addWidget(m_entry);
    lay->addWidget(m_calendar);
    connect(m_entry, &QDateEdit::dateChanged, m_calendar, &QCalendarWidget::setSelectedDate);
    connect(m_calendar, &QCalendarWidget::selectionChanged, m_entry,
            [this] { m_entry->setDate(m_calendar->selectedDate()); });
    connect(m_entry, &TypedDateEdit::dateEntered, this, &DateCalendar::chosen);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateCalendar::chosen);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateCalendar::chosen);
}

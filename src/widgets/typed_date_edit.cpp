#include "widgets/typed_date_edit.h"

#include "ui/notice.h"

#include <QCalendarWidget>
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

QDate TypedDate::read(const QString& text, const QString& format)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    const QDate exact = QDate::fromString(typed, format);
    if (exact.isValid())
        return exact;
    // A one-letter day or month reads one or two digits: "05" and "5" alike.
    static const QRegularExpression day(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression month(QStringLiteral("(?<!M)MM(?!M)"));
    QString lenient = format;
    lenient.replace(day, QStringLiteral("d")).replace(month, QStringLiteral("M"));
    return QDate::fromString(typed, lenient);
}

QString TypedDate::shownPattern(const QString& format)
{
    QString pattern = format;
    pattern.replace(QLatin1Char('d'), QLatin1Char('D')).replace(QLatin1Char('y'), QLatin1Char('Y'));
    return pattern;
}

// ---- entry

TypedDateEdit::TypedDateEdit(QWidget* parent) : QDateEdit(parent)
{
    // A date set from outside (the calendar pop-up, a range dragging its
    // other end) replaces whatever was being typed.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (m_typing)
            endTyping();
    });
}

TypedDateEdit::TypedDateEdit(const QDate& date, QWidget* parent) : TypedDateEdit(parent)
{
    setDate(date);
}

QString TypedDateEdit::problem() const
{
    if (!m_typing)
        return {};
    const QString typed = lineEdit()->text().trimmed();
    const QString example = date().toString(displayFormat());
    const QString pattern = TypedDate::shownPattern(displayFormat());
    if (typed.isEmpty())
        return QStringLiteral("Type a date as %1, such as %2").arg(pattern, example);
    const QDate read = TypedDate::read(typed, displayFormat());
    if (!read.isValid())
        return QStringLiteral("\"%1\" is not a date: type it as %2, such as %3").arg(typed, pattern, example);
    if (read < minimumDate() || read > maximumDate())
        return QStringLiteral("%1 is outside the dates allowed: %2 to %3")
            .arg(typed, minimumDate().toString(displayFormat()), maximumDate().toString(displayFormat()));
    return {};
}

bool TypedDateEdit::settle()
{
    if (!m_typing)
        return true;
    if (const QString why = problem(); !why.isEmpty()) {
        Notice::show(this, why);
        return false;
    }
    const QDate typed = TypedDate::read(lineEdit()->text(), displayFormat());
    endTyping();
    setDate(typed);
    // The same date typed another way ("05/03" for "5/3") shows as the entry shows it.
    restoreShown();
    return true;
}

bool TypedDateEdit::settleIn(QWidget* area)
{
    QList<TypedDateEdit*> entries = area->findChildren<TypedDateEdit*>();
    if (auto* self = qobject_cast<TypedDateEdit*>(area))
        entries.prepend(self);
    for (TypedDateEdit* entry : entries) {
        if (!entry->settle()) {
            entry->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void TypedDateEdit::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QString text = e->text();
    if (mods == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint()) {
        typeText(text);
        e->accept();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!settle()) {
            // Refused: the dialog around does not act on the date shown.
            e->accept();
            return;
        }
        emit dateEntered(date());
        if (!isVisible()) {
            // Its picker took the date and closed: Enter is spent.
            e->accept();
            return;
        }
        // The entry leaves Enter to the dialog around it (its default action).
        QDateEdit::keyPressEvent(e);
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
        // Stepping starts from a date: the one typed, else the one shown.
        if (m_typing && !settle())
            restoreShown();
        break;
    default:
        break;
    }
    if (m_typing) {
        // Moving along or selecting the text typed, or a key the dialog
        // around answers (Escape): the line's own, so the entry's parts are
        // not looked for in a text that is no date yet. A key the line
        // leaves goes on to the dialog.
        unvalidated(lineEdit(), [this, e] { static_cast<QObject*>(lineEdit())->event(e); });
        return;
    }
    QDateEdit::keyPressEvent(e);
}

void TypedDateEdit::focusOutEvent(QFocusEvent* e)
{
    // Judged when the clerk leaves the entry; not while the calendar pop-up
    // takes the focus for a moment, nor when the window goes.
    const bool left = e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason
                      && window()->isVisible();
    if (m_typing && left && settle()) {
        QDateEdit::focusOutEvent(e);
        return;
    }
    if (m_typing) {
        // Refused or waiting: the text stays to be mended.
        unvalidated(lineEdit(), [this, e] { static_cast<QObject*>(lineEdit())->event(e); });
        QWidget::focusOutEvent(e);
        return;
    }
    QDateEdit::focusOutEvent(e);
}

void TypedDateEdit::typeText(const QString& text)
{
    QLineEdit* line = lineEdit();
    QString t = line->text();
    int from = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    int to = line->hasSelectedText() ? from + line->selectedText().size() : from;
    // The first key of a date typed over the one shown starts it afresh from
    // where the cursor or selection begins: after Home, the whole date.
    if (!m_typing)
        to = t.size();
    from = qBound(0, from, int(t.size()));
    to = qBound(from, to, int(t.size()));
    t.replace(from, to - from, text);
    if (t.size() > kTypedDateMaxLength)
        return;
    setTyped(t, from + int(text.size()));
}

void TypedDateEdit::erase(bool back)
{
    QLineEdit* line = lineEdit();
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

void TypedDateEdit::setTyped(const QString& text, int cursor)
{
    // While a date is typed the line's signals rest: the toolkit's entry
    // would read each half-typed text as its parts and put the date back.
    m_typing = true;
    QLineEdit* line = lineEdit();
    line->blockSignals(true);
    unvalidated(line, [line, &text, cursor] {
        line->setText(text);
        line->setCursorPosition(cursor);
    });
}

void TypedDateEdit::endTyping()
{
    m_typing = false;
    lineEdit()->blockSignals(false);
}

void TypedDateEdit::restoreShown()
{
    const bool was = m_typing;
    m_typing = false;
    QLineEdit* line = lineEdit();
    const QString shown = textFromDateTime(dateTime());
    if (line->text() != shown) {
        // The entry never saw the typed text: its own state still holds the shown date.
        const QSignalBlocker quiet(line);
        line->setText(shown);
        line->setCursorPosition(int(shown.size()));
    }
    if (was)
        line->blockSignals(false);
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

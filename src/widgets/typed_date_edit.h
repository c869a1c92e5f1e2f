#pragma once

#include <QDate>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QWidget>

class QCalendarWidget;

namespace TypedDate {
// The date and time `text` names in `format` (a QDateTime pattern); a day,
// month or hour may be typed with or without its leading zero, and a pattern
// without a year reads the year that puts the day nearest to `today` (a 29
// February the nearest that exists). Invalid when it names none.
QDateTime readDateTime(const QString& text, const QString& format, const QDate& today);
// The pattern as a clerk reads it: "DD/MM/YYYY", "D/M h:mm AM/PM".
QString shownPattern(const QString& format);
} // namespace TypedDate

// The typing of an entry that takes a whole date, or date and time, typed in
// the form it shows ("16/12/2026" where it shows d/M/yyyy, "1/11 10:30 PM"
// where it shows d/M h:mm AP), at once or key by key, over its text selected
// or from the cursor on. The toolkit's entry edits one part at a time and
// drops a value typed whole. The typed text is judged on Enter, on leaving the
// entry and at settle(): a value within the range becomes the entry's value;
// anything else is refused with a notice saying why, and the text stays to be
// mended. TypedDateEdit and TypedDateTimeEdit below are the two entries made of it.
template <class Edit>
class TypedEntry : public Edit {
public:
    explicit TypedEntry(QWidget* parent = nullptr);

    // Takes what was typed as the value. False, after the notice, when it is
    // none of the range; true when it is one or nothing was typed.
    bool settle();
    // Why the typed text is no value of the range; empty when it is one or
    // nothing was typed.
    QString problem() const;
    bool typing() const { return m_typing; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // Enter on a value the entry took (typed or shown).
    virtual void entered() {}

private:
    QDateTime typedValue() const;
    // The event to the entry's line alone, its validator set aside.
    void toLine(QEvent* e);
    void typeText(const QString& text);
    void erase(bool back);
    void setTyped(const QString& text, int cursor);
    void endTyping();
    void restoreShown();

    bool m_typing = false;
};

extern template class TypedEntry<QDateEdit>;
extern template class TypedEntry<QDateTimeEdit>;

// A date entry: every date entry of the program is one (or a TypedDateTimeEdit
// where it takes the time too).
class TypedDateEdit : public TypedEntry<QDateEdit> {
    Q_OBJECT
public:
    explicit TypedDateEdit(QWidget* parent = nullptr);
    explicit TypedDateEdit(const QDate& date, QWidget* parent = nullptr);

    // Settles every typed entry of `area` (dates, and dates with a time), the
    // first refused one taking the focus.
    static bool settleIn(QWidget* area);

signals:
    // Enter on a date the entry took (typed or shown).
    void dateEntered(const QDate& date);

protected:
    void entered() override { emit dateEntered(date()); }
};

// A date and time entry, typed as TypedDateEdit takes a date. A pattern
// without a year takes the year nearest to the program's today.
class TypedDateTimeEdit : public TypedEntry<QDateTimeEdit> {
    Q_OBJECT
public:
    explicit TypedDateTimeEdit(const QDateTime& value, QWidget* parent = nullptr);
};

// A date typed or picked: a TypedDateEdit ("typedDate") above a calendar, the
// two kept on one date. chosen() follows Enter in the entry on a date it took,
// and a day clicked or activated in the calendar.
class DateCalendar : public QWidget {
    Q_OBJECT
public:
    DateCalendar(const QDate& date, const QDate& first, const QDate& last, const QString& format,
                 QWidget* parent = nullptr);
    TypedDateEdit* entry() const { return m_entry; }
    QCalendarWidget* calendar() const { return m_calendar; }

signals:
    void chosen(const QDate& date);

private:
    TypedDateEdit* m_entry;
    QCalendarWidget* m_calendar;
};

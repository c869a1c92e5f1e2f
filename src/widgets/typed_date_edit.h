#pragma once

#include <QDate>
#include <QDateEdit>
#include <QWidget>

class QCalendarWidget;

namespace TypedDate {
// The date `text` names in `format` (a QDate pattern); a day or month may be
// typed with or without its leading zero. Invalid when it names none.
QDate read(const QString& text, const QString& format);
// The pattern as a clerk reads it: "DD/MM/YYYY".
QString shownPattern(const QString& format);
} // namespace TypedDate

// A date entry that takes a whole date typed in the form it shows
// ("16/12/2026" where it shows d/M/yyyy), at once or key by key, over its text
// selected or from the cursor on. The toolkit's entry edits one part at a time
// and drops a date typed whole. The typed text is judged on Enter, on leaving
// the entry and at settle(): a date within the range becomes the entry's date;
// anything else is refused with a notice saying why, and the text stays to
// be mended.
class TypedDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TypedDateEdit(QWidget* parent = nullptr);
    explicit TypedDateEdit(const QDate& date, QWidget* parent = nullptr);

    // Takes what was typed as the date. False, after the notice, when it is
    // no date of the range; true when it is one or nothing was typed.
    bool settle();
    // Why the typed text is no date of the range; empty when it is one or
    // nothing was typed.
    QString problem() const;
    bool typing() const { return m_typing; }
    // Settles every entry of `area`, the first refused one taking the focus.
    static bool settleIn(QWidget* area);

signals:
    // Enter on a date the entry took (typed or shown).
    void dateEntered(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void typeText(const QString& text);
    void erase(bool back);
    void setTyped(const QString& text, int cursor);
    void endTyping();
    void restoreShown();

    bool m_typing = false;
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

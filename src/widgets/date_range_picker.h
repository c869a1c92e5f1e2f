#pragma once

#include <QDate>
#include <QWidget>

#include <functional>

class QDateEdit;
class QDialog;

// The bounds every date picker of the books offers.
struct DateBounds {
    QDate first{2020, 1, 1};
    QDate last{2030, 1, 1};
    // A date outside the bounds opens on the nearest bound.
    QDate clamp(const QDate& date) const;
};

// Makes the date entry the pickers hold (d/M/yyyy, calendar pop-up); the
// plain one is a TypedDateEdit, which takes a date typed whole.
using DateFieldFactory = std::function<QDateEdit*(QWidget* parent)>;
QDateEdit* plainDateField(QWidget* parent);

// A start and an end date within bounds, start never after end: moving one
// past the other drags the other along.
class DateRangePicker : public QWidget {
    Q_OBJECT
public:
    DateRangePicker(const QDate& start, const QDate& end, const DateBounds& bounds = {},
                    const DateFieldFactory& makeField = plainDateField, QWidget* parent = nullptr);
    QDate start() const;
    QDate end() const;
    void setRange(const QDate& start, const QDate& end);
    QDateEdit* startField() const { return m_start; }
    QDateEdit* endField() const { return m_end; }

    // A dialog over `anchor`'s window with the range and "Cancel" / "Apply";
    // Apply calls onPicked with the range. Cancel changes nothing.
    static QDialog* open(QWidget* anchor, const QString& title, const QDate& start, const QDate& end,
                         std::function<void(const QDate&, const QDate&)> onPicked, const DateBounds& bounds = {},
                         const DateFieldFactory& makeField = plainDateField);
    // The same dialog for one date; onPicked runs only for a date that
    // differs from `date`.
    static QDialog* openSingle(QWidget* anchor, const QString& title, const QDate& date,
                               std::function<void(const QDate&)> onPicked, const DateBounds& bounds = {},
                               const DateFieldFactory& makeField = plainDateField);

signals:
    void rangeChanged(const QDate& start, const QDate& end);

private:
    DateBounds m_bounds;
    QDateEdit* m_start;
    QDateEdit* m_end;
};

#pragma once

#include "services/money.h"

#include <QString>
#include <QVariant>

#include <stdexcept>

// The one bound on the numbers that a document, voucher, payment or account
// can hold. Money is meant to be held as whole paise in a qint64 (up to about
// 9.2e18 paise); the bounds leave that type room for every sum and product:
// - an amount (a rate times a quantity, a total, a payment, a balance) is at
//   most ₹1,000,000,000,000 either way (1e14 paise);
// - a quantity or a rate is at most 1,000,000,000 either way (3 decimals:
//   1e12 thousandths).
// A value that is not finite (inf, nan, or text such as "1e999" that reads as
// one) is out of every bound. Signs are the callers' rules.
namespace Bounds {

inline constexpr double kMaxAmount = 1e12;
inline constexpr double kMaxQuantity = 1e9;

// Finite and within ±kMaxAmount.
bool isAmount(double value);
bool isAmount(Money value);
// Finite and within ±kMaxQuantity (quantities and rates).
bool isQuantity(double value);

// The refusals shown at the field.
QString invalidAmount();   // "Enter a valid amount"
QString invalidQuantity(); // "Enter a valid quantity"
QString invalidRate();     // "Enter a valid rate"
// A document, voucher or account carrying a stored value out of bound (an
// Inf, or a number beyond the bound) is not undone: the text of that
// refusal, naming the figure when it is known ("amount paid", "quantity of
// line 2").
QString storedInvalid();
QString storedInvalid(const QString& figure);
// The name a stored column is shown by: "amount_paid" -> "amount paid".
QString figureName(const QString& column);

// A movement that would take a stored figure (an amount paid, a balance, a
// shift total, a stock quantity) beyond its bound. Thrown inside the
// transaction, so nothing of the movement is written; services answer it
// as a refusal with its text.
class Exceeded : public std::runtime_error {
public:
    explicit Exceeded(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};
// Throws Exceeded unless `after` is within ±kMaxAmount: "<figure> would go
// beyond ₹1,000,000,000,000 either way; nothing was saved."
void holdAmount(Money after, const QString& figure);
QString beyondAmount(const QString& figure);
// The same for a stock quantity within ±kMaxQuantity.
void holdQuantity(double after, const QString& figure);
// The text shown in place of such a stored value.
QString shownInvalid(); // "Invalid amount"

// A typed number read leniently, as the totals follow each keystroke:
// digit grouping ("10,000", "1,00,000") and a rupee sign read as the figure
// (Format::readTyped); blank or other unreadable text is 0, except that
// text reading as a number that is not finite ("inf", "nan", "1e999") gives
// NaN, so the bound checks refuse it instead of taking it as 0.
double typed(const QString& text);

// The same figure as a save takes it: blank is 0 (a form whose blank means
// something else checks it first), and any other text that is not a number
// ("5O,OOO", "5k") is NaN, which every bound check refuses with its field's
// message, so a typo is never stored as 0.
double typedAtSave(const QString& text);

// A typed money figure to the paisa, rounded half away from zero as a
// document's figures are. NaN, or a figure beyond what paise hold, stays as
// read, so a bound check still refuses it.
double typedAmount(const QString& text);        // read by typed()
double typedAmountAtSave(const QString& text);  // read by typedAtSave(): what a form stores

// The refusal of a typed field (read by typedAtSave) that is not a number or
// is out of its bound, else an empty text: for a form's field check and a
// service's check of typed text.
QString amountText(const QString& text);   // "Enter a valid amount"
QString quantityText(const QString& text); // "Enter a valid quantity"
QString rateText(const QString& text);     // "Enter a valid rate"

// A stored value as read back from the database: true for null, text and
// any finite number within kMaxAmount; false for a stored non-finite real
// (SQLite keeps Inf) or a number beyond the bound.
bool isStoredAmount(const QVariant& value);

// Collects the first value out of its bound, in the order checked:
//   Bounds::Check c;
//   c.quantity(q).rate(r).amount(q * r);
//   if (!c.ok()) return Outcome::refused(c.problem());
class Check {
public:
    Check& amount(double value) { return test(isAmount(value), invalidAmount()); }
    Check& amount(Money value) { return amount(value.rupees()); }
    Check& quantity(double value) { return test(isQuantity(value), invalidQuantity()); }
    Check& rate(double value) { return test(isQuantity(value), invalidRate()); }
    // A stored value that an edit or a delete would undo.
    Check& stored(const QVariant& value) { return test(isStoredAmount(value), storedInvalid()); }
    Check& stored(const QString& figure, const QVariant& value)
    {
        return test(isStoredAmount(value), storedInvalid(figure));
    }
    bool ok() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

private:
    Check& test(bool good, const QString& refusal)
    {
        if (!good && m_problem.isEmpty())
            m_problem = refusal;
        return *this;
    }
    QString m_problem;
};

} // namespace Bounds

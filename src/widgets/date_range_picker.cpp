/*
 * Builds a two-field date range widget and the dialogs that ask for a range or for a single date.
 * The change handlers and setRange share the job of keeping start from passing end, within bounds
 * given once at construction. Both dialogs go through pickerDialog, which takes the entry widget
 * as its body and runs the caller's callback on acceptance, so the dates are read from the fields
 * at that moment.
 */
#include "widgets/date_range_picker.h"

#include "ui/dialogs.h"
#include "ui/overlay_host.h"
#include "widgets/typed_date_edit.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// An invalid date counts as too early and becomes the first bound. With the default bounds,
// 15/6/2035 becomes 1/1/2030.
QDate DateBounds::clamp(const QDate& date) const
{
    if (!date.isValid() || date < first)
        return first;
    return date > last ? last : date;
}

// Sets no date range itself; the picker's constructor and openSingle do that for whatever field
// the factory returns.
QDateEdit* plainDateField(QWidget* parent)
{
    auto* edit = new TypedDateEdit(parent);
    edit->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

DateRangePicker::DateRangePicker(const QDate& start, const QDate& end, const DateBounds& bounds,
                                 const DateFieldFactory& makeField, QWidget* parent)
    : QWidget(parent), m_bounds(bounds), m_start(makeField(this)), m_end(makeField(this))
{
    m_start->setObjectName(QStringLiteral("startDate"));
    m_end->setObjectName(QStringLiteral("endDate"));
    // No handler is connected yet, so a date moved by these limits emits no rangeChanged.
    for (QDateEdit* e : {m_start, m_end})
        e->setDateRange(bounds.first, bounds.last);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_start, 1);
    lay->addWidget(new QLabel(QStringLiteral("-"), this));
    lay->addWidget(m_end, 1);
    setRange(start, end);
    connect(m_start, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d > m_end->date()) {
            // Without the blocker the other field's handler would emit as well, giving two
            // rangeChanged signals for one edit. With 1/5 to 10/5 shown, moving start to 15/5 sets
            // end to 15/5 and emits once, with both dates already in place.
            const QSignalBlocker block(m_end);
            m_end->setDate(d);
        }
        emit rangeChanged(this->start(), this->end());
    });
    connect(m_end, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d < m_start->date()) {
            const QSignalBlocker block(m_start);
            m_start->setDate(d);
        }
        emit rangeChanged(this->start(), this->end());
    });
}

QDate DateRangePicker::start() const
{
    return m_start->date();
}

QDate DateRangePicker::end() const
{
    return m_end->date();
}

// Each date is clamped first, so raising end to start cannot leave the bounds. A start of
// 10/3/2025 with an end of 1/3/2025 gives 10/3/2025 for both.
void DateRangePicker::setRange(const QDate& start, const QDate& end)
{
    const QDate s = m_bounds.clamp(start);
    QDate e = m_bounds.clamp(end);
    if (e < s)
        e = s;
    // Both fields stay silent while the pair is half set. Otherwise, going from 1-5 May to 10-20
    // May, the new start would drag the old end along and report a range nobody asked for.
    const QSignalBlocker a(m_start);
    const QSignalBlocker b(m_end);
    m_start->setDate(s);
    m_end->setDate(e);
}

namespace {

// The frame of both dialogs: title, body, "Cancel" and "Apply".
QDialog* pickerDialog(QWidget* anchor, const QString& title, QWidget* body, std::function<void()> onApply)
{
    auto* dlg = new OverlayHost(anchor, {.maxWidth = 460, .minWidth = 360});
    dlg->setObjectName(QStringLiteral("datePickerDialog"));
    dlg->setWindowTitle(title);
    QWidget* panel = dlg->panel();
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(24, 24, 24, 16);
    lay->setSpacing(14);
    auto* heading = new QLabel(title, panel);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    lay->addWidget(heading);
    // The panel owns the body from here on, and the callbacks read it through plain pointers while
    // the dialog is still alive.
    body->setParent(panel);
    lay->addWidget(body);
    const Dialogs::ButtonRow buttons = Dialogs::buttonRow(panel, QStringLiteral("Apply"), QStringLiteral("apply"));
    lay->addLayout(buttons.layout);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    // A date typed and not yet taken is judged first: one that is none keeps
    // the dialog open with its notice, rather than applying the date shown.
    QObject::connect(buttons.confirm, &QPushButton::clicked, dlg, [dlg, body] {
        if (TypedDateEdit::settleIn(body))
            dlg->accept();
    });
    // Tied to accepted rather than to the button's click, so onApply runs only after settleIn has
    // agreed, and not on Cancel.
    QObject::connect(dlg, &QDialog::accepted, dlg, std::move(onApply));
    dlg->open();
    return dlg;
}

} // namespace

QDialog* DateRangePicker::open(QWidget* anchor, const QString& title, const QDate& start, const QDate& end,
                               std::function<void(const QDate&, const QDate&)> onPicked, const DateBounds& bounds,
                               const DateFieldFactory& makeField)
{
    auto* picker = new DateRangePicker(start, end, bounds, makeField);
    picker->setObjectName(QStringLiteral("dateRangePicker"));
    return pickerDialog(anchor, title, picker, [picker, onPicked] {
        if (onPicked)
            onPicked(picker->start(), picker->end());
    });
}

QDialog* DateRangePicker::openSingle(QWidget* anchor, const QString& title, const QDate& date,
                                     std::function<void(const QDate&)> onPicked, const DateBounds& bounds,
                                     const DateFieldFactory& makeField)
{
    QDateEdit* field = makeField(nullptr);
    field->setObjectName(QStringLiteral("pickedDate"));
    field->setDateRange(bounds.first, bounds.last);
    field->setDate(bounds.clamp(date));
    // The comparison uses the date passed in, not the clamped one shown. A date outside the bounds
    // therefore reports the bound it opened on, even if Apply is pressed without an edit.
    return pickerDialog(anchor, title, field, [field, date, onPicked] {
        if (onPicked && field->date() != date)
            onPicked(field->date());
    });
}

/*
 * Reduces the widgets below an area to a list of strings, one per entry, and calls the area
 * changed when a fresh list differs from a stored one. A recursive walk asks each child widget for
 * its value and skips those that have none. watch() must run once the fields are filled, since it
 * stores that moment's list as a property on the area and gives the Navigator a check that
 * compares against it.
 */
#include "widgets/typed_entries.h"

#include "ui/navigator.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <optional>

namespace {
const char* const kChosenValue = "typedEntriesChosen";

std::optional<QString> typedValueOf(const QWidget* w)
{
    // Comes before the type tests, so a value given through setChosen() wins over whatever the
    // widget itself shows. An empty string is still a valid QVariant and counts as an entry.
    if (const QVariant chosen = w->property(kChosenValue); chosen.isValid())
        return chosen.toString();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->isReadOnly() ? std::nullopt : std::optional<QString>(edit->text());
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(w))
        return text->isReadOnly() ? std::nullopt : std::optional<QString>(text->toPlainText());
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return text->isReadOnly() ? std::nullopt : std::optional<QString>(text->toPlainText());
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return spin->text();
    // The "=" keeps a picked value apart from no pick: a value of "none" reads "=none", while an
    // empty box reads "none".
    if (const auto* pick = qobject_cast<const PickBox*>(w))
        return pick->value() ? QStringLiteral("=") + *pick->value() : QStringLiteral("none");
    if (const auto* date = qobject_cast<const DateField*>(w))
        return date->date().isValid() ? date->date().toString(Qt::ISODate) : QStringLiteral("none");
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->isCheckable())
            return button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        // A button drawn as a field shows its choice as its text.
        if (button->property("role").toString() == QLatin1String("fieldBox"))
            return button->text();
    }
    return std::nullopt;
}

void collectTyped(const QWidget* node, QStringList& out)
{
    for (QObject* child : node->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // A list or calendar opened from a field is a window of its own: no entry of the form.
        if (!w || w->isWindow())
            continue;
        // Class and object name go in front of the value, so equal texts in two differently named
        // fields give different strings.
        if (const auto value = typedValueOf(w))
            out << w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + QStringLiteral(": ") + *value;
        // The editor inside a drop-down or spin box is read through its owner.
        if (!qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w))
            collectTyped(w, out);
    }
}

const char* const kOpenedWith = "typedEntriesOpenedWith";
} // namespace

QStringList TypedEntries::valuesIn(const QWidget* area)
{
    QStringList out;
    if (area)
        collectTyped(area, out);
    return out;
}

void TypedEntries::setChosen(QWidget* holder, const QString& value)
{
    holder->setProperty(kChosenValue, QVariant::fromValue(value));
}

void TypedEntries::watch(QWidget* area)
{
    area->setProperty(kOpenedWith, valuesIn(area));
    // The check can outlive the area; once the area is deleted the pointer is null and the answer
    // is "unchanged".
    QPointer<QWidget> held(area);
    Navigator::setEntriesCheck(area, [held] { return held && changed(held); });
}

bool TypedEntries::changed(const QWidget* area)
{
    // An area never watched has no such property, and the invalid QVariant makes the answer false.
    // An area watched while it had no entries stored an empty list, which is valid and still
    // compared.
    const QVariant opened = area ? area->property(kOpenedWith) : QVariant();
    return opened.isValid() && valuesIn(area) != opened.toStringList();
}

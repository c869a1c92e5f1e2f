#pragma once

#include <QStringList>

class QWidget;

// What a clerk has typed into a form or sheet, read from its widgets: the
// text of entries and text boxes, the choice of drop-downs, spin and date
// boxes, check boxes and switches, pick boxes and date fields, row by row
// in the order the widgets stand. A read-only entry (a total) is no entry.
// A widget that shows a choice no entry holds (a picked picture) carries it
// with setChosen, and counts as an entry holding that text.
namespace TypedEntries {
QStringList valuesIn(const QWidget* area);
// What `holder` stands for now: the path of the picture it shows, say. Set it
// before the load ends and at each choice; the same text again is no change.
void setChosen(QWidget* holder, const QString& value);
// Keeps what `area` holds now as what it opened with, and tells the
// navigator whether it differs on leaving: a form's load has just finished.
// A form changed and changed back reads as unchanged.
void watch(QWidget* area);
// Whether `area` was watched and differs now from what it opened with.
bool changed(const QWidget* area);
} // namespace TypedEntries

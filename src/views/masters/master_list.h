#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"

#include <QString>

class QWidget;

#include <functional>
#include <optional>

class RegisterFrame;
struct RegisterCell;

// What the registers of the simple masters (charges, godowns) share: the list
// read through the request facade, and the delete of a row by its id.
namespace MasterList {

// Where a master register reads its rows and how it shows.
struct Page {
    QString endpoint;   // the facade's list (its rows under the key of that name)
    QString failureLog; // a failed read shows after this
    QString title;      // the page's route and title
    QString newText;    // the floating button
};

// Mounts `body` (the frame, or what holds it) in `screen` with the floating
// button that runs `onNew`, and reads the list into `frame`.
void mount(QWidget* screen, RegisterFrame* frame, QWidget* body, const Page& page, std::function<void()> onNew);

// The first cell of a row: the master's icon and its name (semi-bold), or
// `unknown` for a row without one.
RegisterCell nameCell(const Row& row, const QString& icon, const QString& unknown);

// Asks (`title`, `text`), then deletes the row through `remove` on the
// database thread and shows `doneText`; an id that did not read as a number
// is refused.
void confirmDelete(RegisterFrame* frame, const QString& title, const QString& text, std::optional<qint64> id,
                   std::function<Outcome(DatabaseHandle&, qint64)> remove, const QString& doneText);

} // namespace MasterList

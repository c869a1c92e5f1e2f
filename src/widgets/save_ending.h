#pragma once

#include "services/outcome.h"

#include <QString>

#include <functional>

class QWidget;

// The one way a save's (or a delete's) outcome reaches the user, over the
// window holding `anchor`: done shows the green `successText` (with the
// outcome's notice after it, when it has one; amber when the book was stopped
// for a failing disk after it); a refusal goes to `showRefusal` when given,
// else shows red; a failure shows red as it stands (the one wording, "Error:
// X"). What the disk failed stays until the clerk dismisses it. An empty
// message reads "Failed to save". Answers whether the outcome was done.
namespace SaveEnding {
// How long a failure's notice shows: until dismissed when the disk failed it.
int failureMs(const Outcome& outcome);
bool report(QWidget* anchor, const Outcome& outcome, const QString& successText,
            const std::function<void(const QString&)>& showRefusal = {});
// report for a delete: an empty message reads "Delete failed".
bool reportDelete(QWidget* anchor, const Outcome& outcome, const QString& successText);
} // namespace SaveEnding

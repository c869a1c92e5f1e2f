#pragma once

#include "services/outcome.h"

#include <QString>

#include <functional>

class QWidget;

// The one way a save's (or a delete's) outcome reaches the user, over the
// window holding `anchor`: done shows the green `successText` (with the
// outcome's notice after it, when it has one; amber and held longer when the
// disk reported an error at its commit though the book holds it); a refusal goes to
// `showRefusal` when given, else shows red; a failure shows red as it stands
// (the one wording, "Error: X"). An empty message reads "Failed to save".
// Answers whether the outcome was done.
namespace SaveEnding {
bool report(QWidget* anchor, const Outcome& outcome, const QString& successText,
            const std::function<void(const QString&)>& showRefusal = {});
// report for a delete: an empty message reads "Delete failed".
bool reportDelete(QWidget* anchor, const Outcome& outcome, const QString& successText);
} // namespace SaveEnding

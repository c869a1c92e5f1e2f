#include "widgets/save_ending.h"

#include "ui/notice.h"

namespace SaveEnding {

namespace {
bool reportWith(QWidget* anchor, const Outcome& outcome, const QString& successText,
                const std::function<void(const QString&)>& showRefusal, const QString& wordless)
{
    if (outcome.isDone()) {
        Notice::success(anchor, outcome.notice.isEmpty() ? successText
                                                         : successText + QLatin1Char(' ') + outcome.notice);
        return true;
    }
    const QString message = outcome.message.isEmpty() ? wordless : outcome.message;
    if (outcome.isRefused() && showRefusal)
        showRefusal(message);
    else
        Notice::error(anchor, message);
    return false;
}
} // namespace

bool report(QWidget* anchor, const Outcome& outcome, const QString& successText,
            const std::function<void(const QString&)>& showRefusal)
{
    return reportWith(anchor, outcome, successText, showRefusal, QStringLiteral("Failed to save"));
}

bool reportDelete(QWidget* anchor, const Outcome& outcome, const QString& successText)
{
    return reportWith(anchor, outcome, successText, {}, QStringLiteral("Delete failed"));
}

} // namespace SaveEnding

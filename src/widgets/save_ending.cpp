#include "widgets/save_ending.h"

#include "ui/notice.h"

namespace SaveEnding {

bool report(QWidget* anchor, const Outcome& outcome, const QString& successText,
            const std::function<void(const QString&)>& showRefusal)
{
    if (outcome.isDone()) {
        Notice::success(anchor, outcome.notice.isEmpty() ? successText
                                                         : successText + QLatin1Char(' ') + outcome.notice);
        return true;
    }
    const QString message = outcome.message.isEmpty() ? QStringLiteral("Failed to save") : outcome.message;
    if (outcome.isRefused() && showRefusal)
        showRefusal(message);
    else
        Notice::error(anchor, message);
    return false;
}

} // namespace SaveEnding

#include "widgets/save_ending.h"

#include "services/saving.h"
#include "ui/notice.h"

namespace SaveEnding {

namespace {
bool reportWith(QWidget* anchor, const Outcome& outcome, const QString& successText,
                const std::function<void(const QString&)>& showRefusal, const QString& wordless)
{
    if (outcome.isDone()) {
        const QString text = outcome.notice.isEmpty() ? successText : successText + QLatin1Char(' ') + outcome.notice;
        // Saved, but the disk is failing: amber, and long enough to be read
        // and acted on.
        if (Saving::keptDespiteDiskError(outcome))
            Notice::show(anchor, text, NoticeKind::Warning, 15000);
        else
            Notice::success(anchor, text);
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

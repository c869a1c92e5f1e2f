#include "widgets/save_ending.h"

#include "ui/notice.h"

namespace SaveEnding {

namespace {
bool reportWith(QWidget* anchor, const Outcome& outcome, const QString& successText,
                const std::function<void(const QString&)>& showRefusal, const QString& wordless)
{
    if (outcome.isDone()) {
        const QString text = outcome.notice.isEmpty() ? successText : successText + QLatin1Char(' ') + outcome.notice;
        // Saved, but the disk is failing: amber, until the clerk has read it.
        if (outcome.diskFailed)
            Notice::show(anchor, text, NoticeKind::Warning, Notice::kUntilDismissed);
        else
            Notice::success(anchor, text);
        return true;
    }
    const QString message = outcome.message.isEmpty() ? wordless : outcome.message;
    if (outcome.isRefused() && showRefusal)
        showRefusal(message);
    else
        Notice::show(anchor, message, NoticeKind::Error, failureMs(outcome));
    return false;
}
} // namespace

int failureMs(const Outcome& outcome)
{
    // What the disk did not keep must be read before anything is typed again.
    return outcome.diskFailed ? Notice::kUntilDismissed : Notice::kShownMs;
}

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

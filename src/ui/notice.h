#pragma once

#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

// Floating notices at the foot of the window (4 s unless said otherwise). A
// notice takes no click, and rises above a dialog or sheet that reaches the
// window's foot, and above a page's footer or save button (keepClear) that
// shows there. One shown kUntilDismissed is for what the clerk must act on:
// it stays, with a close button, until that or Escape dismisses it, another
// notice replaces it or its anchor goes.
enum class NoticeKind {
    Info,    // the toolkit's default dark notice: validation messages
    Success, // green
    Emerald,
    Warning, // amber
    Orange,
    Error,   // red, with an error icon
};

namespace Notice {
constexpr int kShownMs = 4000;
constexpr int kUntilDismissed = 0;
// Shows a notice in the window that holds `anchor`, replacing any shown one,
// for `ms` (kUntilDismissed: until dismissed).
void show(QWidget* anchor, const QString& text, NoticeKind kind = NoticeKind::Info, int ms = kShownMs);
inline void error(QWidget* anchor, const QString& text) { show(anchor, text, NoticeKind::Error); }
inline void success(QWidget* anchor, const QString& text) { show(anchor, text, NoticeKind::Success); }
QColor colorOf(NoticeKind kind);
// Takes away the notice shown in the window that holds `anchor`, if any.
void dismiss(QWidget* anchor);
// Marks `footer` (a full-page form's save button, a document's totals
// footer) as something a notice never covers: while the notice shows it sits
// above the footer whenever the footer is in sight at the window's foot,
// following it as the page scrolls or lays out again.
void keepClear(QWidget* footer);
// Where the notice now shown at the foot of `window` sits, in the window's
// coordinates; nullopt when none shows.
std::optional<QRect> shownGeometry(const QWidget* window);

// The most recent notice of the run, for tests and diagnostics.
struct Record {
    QString text;
    NoticeKind kind = NoticeKind::Info;
    int ms = 0;
};
Record last();
void resetLast();
} // namespace Notice

// Tells when a notice appears at, moves along or leaves the foot of a window,
// so that what floats there (the floating button) can make way.
class NoticeBoard : public QObject {
    Q_OBJECT
public:
    static NoticeBoard& instance();
signals:
    void changed(QWidget* window);
};

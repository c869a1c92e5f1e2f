#include "ui/notice.h"

#include "ui/icons.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

Notice::Record g_last;

const char* const kKeepClear = "kestroNoticeKeepsClear";

// The part of `w` in sight, in the coordinates of `window`: clipped by every
// ancestor (a scroll area's viewport), empty when hidden or scrolled away.
QRect shownPart(const QWidget* w, const QWidget* window)
{
    if (!w->isVisible() || w->window() != window)
        return {};
    QRect r = w->rect();
    for (const QWidget* at = w; at != window; at = at->parentWidget()) {
        r.translate(at->pos());
        if (!at->parentWidget())
            return {};
        r &= at->parentWidget()->rect();
        if (r.isEmpty())
            return {};
    }
    return r;
}

// The footers marked in `window` that a notice keeps clear of. While a dialog
// or sheet shows, only those on it count: the page's own lie under its backdrop.
QList<QWidget*> keptClear(const QWidget* window)
{
    QList<const OverlayHost*> open;
    for (const OverlayHost* host : window->findChildren<OverlayHost*>(Qt::FindDirectChildrenOnly))
        if (!host->isHidden() && host->isVisible())
            open.append(host);
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->property(kKeepClear).toBool())
            continue;
        if (open.isEmpty() || std::any_of(open.begin(), open.end(), [w](const OverlayHost* h) { return h->isAncestorOf(w); }))
            out.append(w);
    }
    return out;
}

// Where a notice of `height` sits in `window`: at its foot, unless a dialog
// or sheet shown there, or a page footer in sight, reaches the foot; then it
// rises above that (or, with no room above, to the window's top) so that the
// footer's buttons stay in sight.
QRect noticePlace(const QWidget* window, int height)
{
    const int width = qMax(window->width() - 48, 100);
    QRect r(24, window->height() - 24 - height, width, height);
    QList<QRect> obstacles;
    for (const OverlayHost* host : window->findChildren<OverlayHost*>(Qt::FindDirectChildrenOnly)) {
        // A panel closing (hidden, not yet gone) no longer counts.
        if (!host->isHidden() && host->isVisible())
            obstacles.append(host->panelGeometry().translated(host->pos()));
    }
    for (const QWidget* footer : keptClear(window)) {
        const QRect part = shownPart(footer, window);
        if (!part.isEmpty())
            obstacles.append(part);
    }
    // Rising above one may meet another higher up.
    for (int pass = 0; pass <= obstacles.size(); ++pass) {
        bool moved = false;
        for (const QRect& o : obstacles) {
            if (o.intersects(r) && r.top() > 12) {
                r.moveTop(qMax(12, o.top() - 12 - height));
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    return r;
}

// Keeps the notice at the foot of its window when the window resizes, and
// clear of the footers marked there as they scroll, move, show or hide. It
// takes no click: what lies under it (a footer button, the floating button)
// gets every click meant for it.
class NoticeBar : public QWidget {
public:
    // A lasting notice takes clicks, for its close button.
    NoticeBar(QWidget* window, bool lasting) : QWidget(window)
    {
        setObjectName(QStringLiteral("notice"));
        setAttribute(Qt::WA_StyledBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents, !lasting);
        window->installEventFilter(this);
    }
    void dismiss()
    {
        hide();
        deleteLater();
    }
    void place()
    {
        QWidget* w = parentWidget();
        const QRect before = geometry();
        setGeometry(noticePlace(w, qMax(48, sizeHint().height())));
        raise();
        follow();
        if (geometry() != before && isVisible())
            emit NoticeBoard::instance().changed(w);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == parentWidget()) {
            if (e->type() == QEvent::Resize || (e->type() == OverlayHost::panelChangedEvent() && isVisible()))
                place();
            return false;
        }
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            placeSoon();
            break;
        default:
            break;
        }
        return false;
    }
    void hideEvent(QHideEvent*) override
    {
        // Only a hide of the notice itself: not its window closing.
        if (isHidden())
            emit NoticeBoard::instance().changed(parentWidget());
    }

private:
    // Watches each marked footer and the widgets between it and the window:
    // a scroll moves one of them, a page switch shows or hides one.
    void follow()
    {
        QWidget* window = parentWidget();
        for (QWidget* footer : window->findChildren<QWidget*>()) {
            if (!footer->property(kKeepClear).toBool())
                continue;
            for (QWidget* at = footer; at && at != window; at = at->parentWidget())
                at->installEventFilter(this);
        }
    }
    // Once the event at hand is done: a parent hiding still reports its
    // children shown, and a layout moves many widgets at once.
    void placeSoon()
    {
        if (m_placeSoon)
            return;
        m_placeSoon = true;
        QTimer::singleShot(0, this, [this] {
            m_placeSoon = false;
            if (isVisible())
                place();
        });
    }

    bool m_placeSoon = false;
};

// The text and icons of a notice: white on the deep grounds; on amber, which
// white reads on at about 2:1, the dark ink, so a warning stays amber. Both
// hold in either theme, as the grounds do not follow it.
QColor noticeInk(NoticeKind kind)
{
    return kind == NoticeKind::Warning ? Brand::text : QColor(Qt::white);
}

} // namespace

QColor Notice::colorOf(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::Success: return Brand::noticeGreen;
    case NoticeKind::Emerald: return Brand::noticeEmerald;
    case NoticeKind::Warning: return Brand::amber;
    case NoticeKind::Orange: return Brand::noticeOrange;
    case NoticeKind::Error: return Brand::noticeRed;
    case NoticeKind::Info: break;
    }
    return Brand::snackDefault;
}

void Notice::show(QWidget* anchor, const QString& text, NoticeKind kind, int ms)
{
    g_last = {text, kind, ms};
    if (!anchor)
        return;
    dismiss(anchor);
    QWidget* window = anchor->window();
    const bool lasting = ms == kUntilDismissed;
    auto* bar = new NoticeBar(window, lasting);
    const QColor ink = noticeInk(kind);
    bar->setStyleSheet(QStringLiteral("#notice { background: %1; border-radius: 8px; }"
                                      "#notice QLabel { color: %2; background: transparent; font-weight: 600; }")
                           .arg(Theme::rgba(colorOf(kind)), Theme::rgba(ink)));
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(16, 12, 16, 12);
    lay->setSpacing(12);
    if (kind == NoticeKind::Error) {
        auto* icon = new QLabel(bar);
        icon->setPixmap(Icons::pixmap(QStringLiteral("error_outline"), ink, 20));
        lay->addWidget(icon);
    }
    auto* label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("noticeText"));
    label->setWordWrap(true);
    lay->addWidget(label, 1);
    if (lasting) {
        auto* close = new QToolButton(bar);
        close->setObjectName(QStringLiteral("dismissNotice"));
        close->setToolTip(QStringLiteral("Dismiss (Esc)"));
        close->setAccessibleName(QStringLiteral("Dismiss"));
        close->setIcon(Icons::icon(QStringLiteral("close"), ink, 18));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setFocusPolicy(Qt::TabFocus);
        lay->addWidget(close, 0, Qt::AlignTop);
        QObject::connect(close, &QToolButton::clicked, bar, &NoticeBar::dismiss);
        // Escape from wherever the focus is in the window.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), bar);
        escape->setContext(Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, bar, &NoticeBar::dismiss);
        // What it says is about its anchor: it goes with it.
        QObject::connect(anchor, &QObject::destroyed, bar, &NoticeBar::dismiss);
    }
    bar->place();
    bar->show();
    emit NoticeBoard::instance().changed(window);
    if (!lasting)
        QTimer::singleShot(ms, bar, &NoticeBar::dismiss);
}

void Notice::dismiss(QWidget* anchor)
{
    if (!anchor)
        return;
    for (QWidget* old : anchor->window()->findChildren<QWidget*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly))
    {
        old->hide();
        old->deleteLater();
    }
}

void Notice::keepClear(QWidget* footer)
{
    if (footer)
        footer->setProperty(kKeepClear, true);
}

std::optional<QRect> Notice::shownGeometry(const QWidget* window)
{
    if (!window)
        return std::nullopt;
    for (const QWidget* bar : window->findChildren<QWidget*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly)) {
        if (bar->isVisible())
            return bar->geometry();
    }
    return std::nullopt;
}

NoticeBoard& NoticeBoard::instance()
{
    static NoticeBoard board;
    return board;
}

Notice::Record Notice::last()
{
    return g_last;
}

void Notice::resetLast()
{
    g_last = {};
}

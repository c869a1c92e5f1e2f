#include "widgets/notice.h"

#include "app/theme.h"
#include "widgets/icons.h"
#include "widgets/overlay_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

Notice::Record g_last;

// Where a notice of `height` sits in `window`: at its foot, unless a dialog
// or sheet shown there reaches the foot, when it rises above that panel (or,
// with no room above, to the window's top) so that the panel's footer
// buttons stay in sight.
QRect noticePlace(const QWidget* window, int height)
{
    const int width = qMax(window->width() - 48, 100);
    QRect r(24, window->height() - 24 - height, width, height);
    for (const OverlayHost* host : window->findChildren<OverlayHost*>(Qt::FindDirectChildrenOnly)) {
        // A panel closing (hidden, not yet gone) no longer counts.
        if (host->isHidden() || !host->isVisible())
            continue;
        const QRect panel = host->panelGeometry().translated(host->pos());
        if (panel.intersects(r))
            r.moveTop(qMax(12, panel.top() - 12 - height));
    }
    return r;
}

// Keeps the notice at the foot of its window when the window resizes. It
// takes no click: what lies under it (a footer button, the floating button)
// gets every click meant for it.
class NoticeBar : public QWidget {
public:
    explicit NoticeBar(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("notice"));
        setAttribute(Qt::WA_StyledBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        window->installEventFilter(this);
    }
    void place()
    {
        QWidget* w = parentWidget();
        setGeometry(noticePlace(w, qMax(48, sizeHint().height())));
        raise();
        emit NoticeBoard::instance().changed(w);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == parentWidget() && e->type() == QEvent::Resize)
            place();
        return false;
    }
    void hideEvent(QHideEvent*) override
    {
        // Only a hide of the notice itself: not its window closing.
        if (isHidden())
            emit NoticeBoard::instance().changed(parentWidget());
    }
};

} // namespace

QColor Notice::colorOf(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::Success: return Brand::green;
    case NoticeKind::Emerald: return Brand::emerald;
    case NoticeKind::Warning: return Brand::amber;
    case NoticeKind::Orange: return Brand::orange;
    case NoticeKind::Error: return Brand::red;
    case NoticeKind::Info: break;
    }
    return Brand::snackDefault;
}

void Notice::show(QWidget* anchor, const QString& text, NoticeKind kind, int ms)
{
    g_last = {text, kind, ms};
    if (!anchor)
        return;
    QWidget* window = anchor->window();
    for (QWidget* old : window->findChildren<QWidget*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly))
    {
        old->hide();
        old->deleteLater();
    }

    auto* bar = new NoticeBar(window);
    bar->setStyleSheet(QStringLiteral("#notice { background: %1; border-radius: 8px; }"
                                      "#notice QLabel { color: white; background: transparent; font-weight: 600; }")
                           .arg(Theme::rgba(colorOf(kind))));
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(16, 12, 16, 12);
    lay->setSpacing(12);
    if (kind == NoticeKind::Error) {
        auto* icon = new QLabel(bar);
        icon->setPixmap(Icons::pixmap(QStringLiteral("error_outline"), Qt::white, 20));
        lay->addWidget(icon);
    }
    auto* label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("noticeText"));
    label->setWordWrap(true);
    lay->addWidget(label, 1);
    bar->place();
    bar->show();
    emit NoticeBoard::instance().changed(window);
    QPointer<QWidget> guard(bar);
    QTimer::singleShot(ms, bar, [guard] {
        if (guard) {
            guard->hide();
            guard->deleteLater();
        }
    });
}

void Notice::placeAgain(QWidget* window)
{
    if (!window)
        return;
    for (QWidget* bar : window->findChildren<QWidget*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly)) {
        if (bar->isVisible())
            static_cast<NoticeBar*>(bar)->place();
    }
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

#include "widgets/notice.h"

#include "app/theme.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

Notice::Record g_last;

// Keeps the notice at the foot of its window when the window resizes.
class NoticeBar : public QWidget {
public:
    explicit NoticeBar(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("notice"));
        setAttribute(Qt::WA_StyledBackground);
        window->installEventFilter(this);
    }
    void place()
    {
        QWidget* w = parentWidget();
        const int width = w->width() - 48;
        const int height = qMax(48, sizeHint().height());
        setGeometry(24, w->height() - 24 - height, qMax(width, 100), height);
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

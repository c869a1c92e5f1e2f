#include "ui/navigator.h"

#include "ui/keyboard_nav.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace {
QPointer<Navigator> g_root;

Navigator::Routes& routes()
{
    static Navigator::Routes r;
    return r;
}
} // namespace

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
}

Navigator* Navigator::of(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* n = qobject_cast<Navigator*>(const_cast<QWidget*>(p)))
            return n;
    }
    return g_root;
}

Navigator* Navigator::root()
{
    return g_root;
}

void Navigator::setRoot(Navigator* n)
{
    g_root = n;
}

void Navigator::setRoutes(Routes r)
{
    routes() = std::move(r);
}

void Navigator::openDashboard()
{
    pushAndClear(routes().dashboard());
}

void Navigator::openSignIn()
{
    pushAndClear(routes().signIn());
}

void Navigator::openTitle(const QString& title)
{
    if (title == QLatin1String("Dashboard")) {
        openDashboard();
        return;
    }
    push(routes().titled(title));
}

QList<QWidget*> Navigator::screens() const
{
    QList<QWidget*> out;
    for (int i = 0; i < count(); ++i)
        out << widget(i);
    return out;
}

void Navigator::showScreen(QWidget* screen, int fadeMs)
{
    addWidget(screen);
    setCurrentWidget(screen);
    if (fadeMs > 0) {
        auto* effect = new QGraphicsOpacityEffect(screen);
        effect->setOpacity(0.0);
        screen->setGraphicsEffect(effect);
        auto* anim = new QPropertyAnimation(effect, "opacity", screen);
        anim->setDuration(fadeMs);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        QPointer<QWidget> guard(screen);
        connect(anim, &QPropertyAnimation::finished, screen, [guard] {
            if (guard)
                guard->setGraphicsEffect(nullptr);
        });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    screen->setFocus();
    // What the clerk types on at once waits for the screen's first field.
    KeyboardNav::holdTypedKeys(screen);
}

void Navigator::dispose(QWidget* screen, const QVariant& result, bool notify)
{
    removeWidget(screen);
    m_openers.remove(screen);
    const ResultHandler handler = m_handlers.take(screen);
    screen->hide();
    screen->deleteLater();
    if (notify && handler)
        handler(result);
}

QVariant Navigator::savedResult(qint64 id)
{
    return id > 0 ? QVariant(qlonglong(id)) : QVariant(true);
}

std::optional<qint64> Navigator::savedId(const QVariant& result)
{
    // Only a number: a scanner's code or a plain true names no row.
    if (result.typeId() != QMetaType::LongLong || result.toLongLong() <= 0)
        return std::nullopt;
    return result.toLongLong();
}

void Navigator::push(QWidget* screen, ResultHandler onResult)
{
    if (onResult)
        m_handlers.insert(screen, std::move(onResult));
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        m_openers.insert(screen, focus);
    showScreen(screen, 0);
    emit stackChanged();
}

bool Navigator::pop(const QVariant& result)
{
    if (count() <= 1)
        return false;
    QWidget* t = top();
    const QPointer<QWidget> opener = m_openers.value(t);
    setCurrentIndex(count() - 2);
    // The result is handled first: a register reloading hides its rows until they are read again.
    dispose(t, result, true);
    KeyboardNav::returnFocus(opener);
    emit stackChanged();
    return true;
}

void Navigator::replace(QWidget* screen, int fadeMs)
{
    QWidget* old = top();
    showScreen(screen, fadeMs);
    if (old)
        dispose(old, {}, false);
    emit stackChanged();
}

void Navigator::pushAndClear(QWidget* screen)
{
    const QList<QWidget*> old = screens();
    showScreen(screen, 0);
    for (QWidget* w : old)
        dispose(w, {}, false);
    emit stackChanged();
}

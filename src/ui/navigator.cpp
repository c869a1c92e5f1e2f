#include "ui/navigator.h"

#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/keyboard_nav.h"
#include "ui/overlay_host.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

#include <algorithm>

namespace {
QPointer<Navigator> g_root;

// What a holder of typed entries answers: whether they differ from what it opened with.
class EntriesCheck : public QObject {
public:
    EntriesCheck(QWidget* holder, std::function<bool()> changed) : QObject(holder), m_changed(std::move(changed))
    {
        setObjectName(QStringLiteral("entriesCheck"));
    }
    bool changed() const { return m_changed && m_changed(); }
    void setCheck(std::function<bool()> changed) { m_changed = std::move(changed); }

private:
    std::function<bool()> m_changed;
};

// The checks at or under `area`; found by name (the class has no meta-object of its own).
QList<EntriesCheck*> entriesChecksIn(const QObject* area, Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    QList<EntriesCheck*> out;
    for (QObject* o : area->findChildren<QObject*>(QStringLiteral("entriesCheck"), options)) {
        if (auto* check = dynamic_cast<EntriesCheck*>(o))
            out << check;
    }
    return out;
}

// The one question of every way out; one at a time.
QPointer<QDialog> g_discardQuestion;

void askDiscard(QWidget* anchor, std::function<void()> discard)
{
    // One closed but not yet deleted asks nothing any more.
    if (g_discardQuestion && g_discardQuestion->isVisible())
        return;
    Dialogs::ConfirmLook look;
    look.cancelText = QStringLiteral("Keep editing");
    // Destructive: "Keep editing" is the default and has the focus, so a stray Enter keeps the work.
    g_discardQuestion = Dialogs::confirm(
        anchor, QStringLiteral("Discard changes?"),
        QStringLiteral("What was changed here has not been saved and will be lost."), QStringLiteral("Discard"), true,
        [discard = std::move(discard)](bool yes) {
            if (yes && discard)
                discard();
        },
        look);
}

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
    // A list, sheet or question the screen opened goes with it, before any
    // choice made there could reach the screen.
    OverlayHost::closeOpenedFrom(screen);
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

// ---- leaving ---------------------------------------------------------------

void Navigator::setEntriesCheck(QWidget* holder, std::function<bool()> changed)
{
    if (const QList<EntriesCheck*> kept = entriesChecksIn(holder, Qt::FindDirectChildrenOnly); !kept.isEmpty()) {
        kept.first()->setCheck(std::move(changed));
        return;
    }
    new EntriesCheck(holder, std::move(changed));
}

bool Navigator::holdsChangedEntries(const QWidget* area)
{
    if (!area)
        return false;
    const QList<EntriesCheck*> checks = entriesChecksIn(area);
    return std::any_of(checks.begin(), checks.end(), [](const EntriesCheck* c) { return c->changed(); });
}

QList<QWidget*> Navigator::formsOnTop() const
{
    QList<QWidget*> out;
    for (int i = count() - 1; i > 0; --i) {
        QWidget* screen = widget(i);
        if (entriesChecksIn(screen).isEmpty())
            break;
        out << screen;
    }
    return out;
}

void Navigator::leave(Leaving what, std::function<void()> go)
{
    // A save in flight is never asked about: once it has ended the way out
    // goes on, asking only where the save was refused and the entries stay.
    QPointer<Navigator> me(this);
    if (HeldKeys::afterSave(this, [me, what, go] {
            if (me)
                me->leave(what, go);
        }))
        return;
    QList<QPointer<QWidget>> closing;
    bool changed = false;
    switch (what) {
    case Leaving::Top:
        changed = canPop() && holdsChangedEntries(top());
        break;
    case Leaving::Forms:
        for (QWidget* form : formsOnTop()) {
            closing << form;
            changed = changed || holdsChangedEntries(form);
        }
        break;
    case Leaving::All:
        changed = holdsChangedEntries(window());
        break;
    }
    QPointer<Navigator> self(this);
    auto agreed = [self, closing, go = std::move(go)] {
        if (!self)
            return;
        // Top first, each as its back arrow closes it; one already gone is skipped.
        for (const QPointer<QWidget>& form : closing) {
            if (form && self->top() == form)
                self->pop();
        }
        if (go)
            go();
    };
    if (!changed) {
        agreed();
        return;
    }
    // Asked of the screen in front: the question goes with it, however it goes.
    askDiscard(top() ? top() : this, std::move(agreed));
}

void Navigator::leaveArea(QWidget* area, std::function<void()> go)
{
    QPointer<QWidget> at(area);
    if (HeldKeys::afterSave(area, [at, go] {
            if (at)
                leaveArea(at, go);
        }))
        return;
    if (!holdsChangedEntries(area)) {
        if (go)
            go();
        return;
    }
    askDiscard(area, std::move(go));
}

void Navigator::popAsking()
{
    QPointer<QWidget> screen = top();
    leave(Leaving::Top, [this, screen] {
        // Only the screen asked about: never one that came up meanwhile.
        if (screen && top() == screen)
            pop();
    });
}

void Navigator::openTitleAsking(const QString& title)
{
    if (title == QLatin1String("Dashboard")) {
        leave(Leaving::All, [this] { openDashboard(); });
        return;
    }
    leave(Leaving::Forms, [this, title] { openTitle(title); });
}

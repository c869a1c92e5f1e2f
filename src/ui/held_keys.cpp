#include "ui/held_keys.h"

#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"

#include "services/async.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFutureWatcherBase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
const char* const kWayOut = "wayOutOfForm";

// How long typed keys may wait for an opening; then they go on only to a
// field of it holding the focus, else they are not taken and the clerk is told.
// A save has no such limit: its keys wait as long as it runs.
constexpr int kOpeningLimitMs = 3000;
constexpr int kOpeningPollMs = 10;

QString keysNotTaken()
{
    return QStringLiteral("Keys typed while the screen opened were not taken");
}

bool takesText(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

bool isKey(const QEvent* e)
{
    return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride;
}

// A button that acts when pressed: not a tick or a choice.
QAbstractButton* actionButton(QObject* o)
{
    auto* b = qobject_cast<QAbstractButton*>(o);
    if (!b || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
        return nullptr;
    return b;
}

bool isWayOut(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (w->property(kWayOut).toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// What a press inside `w` acts for: the panel open over the window, else the
// screen of the stack, else the window.
QWidget* scopeArea(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<OverlayHost*>(p) || p->isWindow())
            return p;
        if (qobject_cast<Navigator*>(p->parentWidget()))
            return p;
    }
    return nullptr;
}

bool within(const QWidget* area, const QWidget* w)
{
    return area && w && (area == w || area->isAncestorOf(w));
}

// The one holder of typed keys; see HeldKeys in the header.
class Holder : public QObject {
public:
    explicit Holder(QObject* parent) : QObject(parent)
    {
        m_poll.setInterval(kOpeningPollMs);
        connect(&m_poll, &QTimer::timeout, this, [this] { check(); });
    }

    // ---- the opening's wait ------------------------------------------------

    void waitFor(QWidget* area, bool waitTurn)
    {
        QWidget* window = area ? area->window() : nullptr;
        if (!window || !area->isVisible())
            return;
        // A press that asks its keys to wait for what it opens is no save of its own.
        if (m_press.on)
            m_press.opening = true;
        if (m_save) {
            // A save's answer opening something: the keys wait for it once the save is over.
            m_openingAfterSave = area;
            m_openingAfterSaveWaits = waitTurn;
            return;
        }
        if (m_window && m_window != window && !m_keys.empty())
            return;
        m_area = area;
        m_window = window;
        m_started.clear();
        m_loadsSeenDone = false;
        m_clock.start();
        const quint64 generation = ++m_generation;
        m_turnPending = waitTurn;
        m_turnHold = waitTurn;
        if (waitTurn) {
            // Queued behind what is already waiting in the event loop (the keys
            // typed so far, a menu's action): the opening has begun by then.
            QMetaObject::invokeMethod(this, [this, generation] {
                if (generation == m_generation)
                    m_turnPending = false;
            }, Qt::QueuedConnection);
        }
        m_poll.start();
    }

    // A load started while an opening is under way is the opening's, wherever
    // it starts (the screen holding the table a menu was chosen on, a dialog):
    // its answer is waited for as those of the loads inside the opening are.
    // Not a screen's out of sight beneath (a register left behind): nothing
    // it reads opens here. One started by a press that greyed its button is
    // a save.
    void loadStarted(QObject* context, QFutureWatcherBase* watcher)
    {
        if (!watcher)
            return;
        QObject* holder = context;
        while (holder && !holder->isWidgetType())
            holder = holder->parent();
        auto* w = static_cast<QWidget*>(holder);
        if (m_press.on && !m_save && within(m_press.scope, w)) {
            m_press.answers.append(watcher);
            beginSaveOfPress();
        }
        if (!m_window || !m_area || !w)
            return;
        if (w->window() != m_window || !(w->isVisible() || w == m_area || m_area->isAncestorOf(w)))
            return;
        watch(watcher);
        m_started.append(watcher);
    }

    // ---- the save's wait ---------------------------------------------------

    SaveHold* save() const { return m_save; }

    void saveBegan(SaveHold* hold)
    {
        if (m_save && m_save != hold)
            saveOver(m_save, false);
        // Whatever an opening held waits on with the save's keys.
        m_area = nullptr;
        m_window = nullptr;
        m_started.clear();
        m_poll.stop();
        ++m_generation;
        m_save = hold;
        if (m_press.on && within(hold->area(), m_press.focus))
            adoptPress(hold);
        m_press.on = false;
        // The Enter that pressed it, still down: its repeats are this press's.
        if (m_enterPhysicallyDown)
            enterPressed();
        else
            m_enterDown = false;
    }

    // The save has ended; `handOn` false: its form went first, and its keys with it.
    void saveOver(SaveHold* hold, bool handOn)
    {
        if (m_save != hold)
            return;
        m_save = nullptr;
        ++m_generation;
        std::function<void()> then = std::move(m_afterSave);
        m_afterSave = nullptr;
        QPointer<QWidget> opening = m_openingAfterSave;
        const bool openingWaits = m_openingAfterSaveWaits;
        m_openingAfterSave = nullptr;
        QWidget* window = hold->window();
        if (!handOn || !window) {
            // Its keys were for the form gone, and reach nothing else.
            m_keys.clear();
            m_enterDown = false;
        } else if (hold->area() && hold->area()->isVisible() && !opening) {
            // The form stays: the focus goes back where the save found it,
            // unless the save's answer has put it elsewhere.
            QWidget* focus = window->focusWidget();
            if (!focus || focus == hold->area() || focus == hold->heldFocus() || !focus->isVisible()) {
                for (QWidget* to : {hold->focusBefore(), hold->button()}) {
                    if (to && to->isVisible() && to->isEnabled()) {
                        to->setFocus(Qt::OtherFocusReason);
                        break;
                    }
                }
            }
            replay(window);
        } else if (QWidget* front = opening ? opening.data() : frontOf(hold);
                   front && front->isVisible() && !m_keys.empty()) {
            // The form has closed, or the save opened something: the keys
            // wait for what is in front as for an opening.
            waitFor(front, opening && openingWaits);
        } else {
            m_keys.clear();
        }
        hold->deleteLater();
        // The way out asked meanwhile goes on from the event loop: the form
        // may be in the middle of its deletion here.
        if (then)
            QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
    }

    bool afterSave(const QWidget* w, std::function<void()> then)
    {
        if (!m_save || !w || w->window() != m_save->window())
            return false;
        // The last way out asked is the one taken.
        m_afterSave = std::move(then);
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
            return keyEvent(watched, event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return mouseEvent(watched, static_cast<QMouseEvent*>(event));
        case QEvent::EnabledChange:
            if (auto* button = actionButton(watched); button && !button->isEnabled())
                greyed(button);
            return false;
        default:
            return false;
        }
    }

private:
    // Where the window hands a key: to the focus, or to the window without
    // one. A key sent to some other widget is that widget's own, and the
    // focus's parents see a key it left.
    static bool deliveredTo(QObject* watched)
    {
        if (!watched->isWidgetType())
            return false;
        QWidget* focus = QApplication::focusWidget();
        auto* w = static_cast<QWidget*>(watched);
        return focus ? w == focus : w->isWindow();
    }

    bool keyEvent(QObject* watched, QEvent* e)
    {
        if (!deliveredTo(watched))
            return false;
        if (m_replaying) {
            // A key handed on is pressed now: it may begin a save.
            notePress(watched, e);
            return false;
        }
        if (isKey(e)) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (isEnter(key) && !key->isAutoRepeat() && e->type() != QEvent::ShortcutOverride)
                m_enterPhysicallyDown = e->type() == QEvent::KeyPress;
            if (ofTheHeldEnter(key)) {
                e->accept();
                return true;
            }
        }
        if (m_save)
            return heldForSave(static_cast<QWidget*>(watched), e);
        if (e->type() != QEvent::ShortcutOverride && m_window && takenForOpening(watched, e))
            return true;
        notePress(watched, e);
        return false;
    }

    // Enter, or Space let go, presses what has the focus (or the dialog's default).
    void notePress(QObject* watched, QEvent* e)
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return;
        auto* key = static_cast<QKeyEvent*>(e);
        const bool presses = e->type() == QEvent::KeyPress ? isEnter(key) : key->key() == Qt::Key_Space;
        if (presses && !key->isAutoRepeat())
            pressStarts(static_cast<QWidget*>(watched));
    }

    // Whether `key` is of the Enter that pressed a save and is held down: its
    // repeats and its release, during the save or after it. The window system
    // may send the first repeat unflagged, as a release and a press at one
    // moment; a press at another moment is a new one, and any other key ends it.
    bool ofTheHeldEnter(const QKeyEvent* key)
    {
        if (!m_enterDown)
            return false;
        if (!isEnter(key)) {
            m_enterDown = false;
            return false;
        }
        if (key->isAutoRepeat())
            return true;
        if (key->type() == QEvent::KeyRelease) {
            m_enterLetGo = true;
            m_enterLetGoAt = key->timestamp();
            return true;
        }
        if (!m_enterLetGo || (m_enterLetGoAt != 0 && key->timestamp() == m_enterLetGoAt))
            return true;
        m_enterDown = false;
        return false;
    }

    void enterPressed()
    {
        m_enterDown = true;
        m_enterLetGo = false;
    }

    bool heldForSave(QWidget* to, QEvent* e)
    {
        if (!m_save->window() || to->window() != m_save->window())
            return false;
        e->accept();
        if (e->type() == QEvent::ShortcutOverride)
            return true; // no shortcut fires meanwhile: the key comes as a key press, held here
        if (e->type() == QEvent::InputMethod) {
            m_keys.push_back(std::unique_ptr<QEvent>(e->clone()));
            return true;
        }
        auto* key = static_cast<QKeyEvent*>(e);
        // Where the save's answer opens what the keys are for (a shift's
        // dashboard), no button of the save waits for them: Enter goes on too.
        if (!pressesAgain(key) || m_openingAfterSave)
            m_keys.push_back(std::unique_ptr<QEvent>(key->clone()));
        else if (isEnter(key) && e->type() == QEvent::KeyPress)
            enterPressed(); // a second press, held down: its repeats are its own
        return true;
    }

    // A key that would press the save button again.
    bool pressesAgain(const QKeyEvent* key) const
    {
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        return isEnter(key) || (key->key() == Qt::Key_Space && !m_save->typingBefore());
    }

    bool mouseEvent(QObject* watched, QMouseEvent* e)
    {
        if (m_replaying || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (m_save) {
            // The saving window takes no click but on a way out, which waits for the save.
            if (!m_save->window() || w->window() != m_save->window() || isWayOut(w))
                return false;
            // The press has moved the focus already (Qt gives it before any
            // filter sees the press): it goes back to the form, as if unclicked.
            QWidget* area = m_save->area();
            if (e->type() != QEvent::MouseButtonRelease && area && area->isVisible()
                && QApplication::focusWidget() != area)
                area->setFocus(Qt::OtherFocusReason);
            e->accept();
            return true;
        }
        if (e->type() != QEvent::MouseButtonRelease)
            pressed(w);
        else if (e->button() == Qt::LeftButton && actionButton(w) && w->isEnabled() && w->rect().contains(e->position().toPoint()))
            pressStarts(w);
        return false;
    }

    // ---- a press that greys its button while the database answers: a save --

    void pressStarts(QWidget* at)
    {
        if (m_save)
            return;
        m_press.on = true;
        m_press.scope = scopeArea(at);
        m_press.focus = QApplication::focusWidget();
        m_press.greyed.clear();
        m_press.answers.clear();
        m_press.opening = false;
        const quint64 turn = ++m_pressTurn;
        // Over once the press has been handled.
        QMetaObject::invokeMethod(this, [this, turn] {
            if (turn == m_pressTurn)
                m_press.on = false;
        }, Qt::QueuedConnection);
    }

    void greyed(QAbstractButton* button)
    {
        if (!m_press.on || m_save || !within(m_press.scope, button))
            return;
        m_press.greyed.append(button);
        beginSaveOfPress();
    }

    // A hold begun by the press being handled: the focus it found, and the
    // button it greyed, are those from before the press moved them.
    void adoptPress(SaveHold* hold)
    {
        QWidget* button = hold->button();
        for (const QPointer<QAbstractButton>& b : std::as_const(m_press.greyed)) {
            if (b && within(hold->area(), b) && (!button || b == m_press.focus))
                button = b;
        }
        hold->setPressed(button, m_press.focus);
    }

    void beginSaveOfPress()
    {
        if (m_press.greyed.isEmpty() || m_press.answers.isEmpty() || !m_press.scope || m_press.opening)
            return;
        QWidget* pressedButton = nullptr;
        for (const QPointer<QAbstractButton>& b : std::as_const(m_press.greyed)) {
            if (b && (!pressedButton || b == m_press.focus))
                pressedButton = b;
        }
        const QPointer<QWidget> focusBefore = m_press.focus;
        const QList<QPointer<QFutureWatcherBase>> answers = m_press.answers;
        SaveHold* hold = SaveHold::begin(m_press.scope);
        if (!hold)
            return;
        hold->setPressed(pressedButton, focusBefore);
        // It ends with the answers it waits for, once their handlers have run.
        auto left = std::make_shared<int>(0);
        for (const QPointer<QFutureWatcherBase>& w : answers) {
            // Not isFinished(): a future done already still has its handler to run.
            if (!w)
                continue;
            ++*left;
            connect(w, &QFutureWatcherBase::finished, hold, [hold, left] {
                if (--*left == 0)
                    hold->end();
            });
            connect(w, &QObject::destroyed, hold, [hold, left] {
                if (*left > 0 && --*left == 0)
                    hold->end();
            });
        }
        if (*left == 0)
            hold->end();
    }

    QWidget* frontOf(const SaveHold* hold) const
    {
        Navigator* nav = hold->window() ? hold->window()->findChild<Navigator*>() : nullptr;
        return nav ? nav->top() : nullptr;
    }

    // ---- keys held for an opening -----------------------------------------

    bool takenForOpening(QObject* watched, QEvent* e)
    {
        if (static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        // The clerk has put the focus elsewhere (a click, the drawer): the key is for it.
        QWidget* focus = QApplication::focusWidget();
        if (focus && m_area && focus != m_area && !m_area->isAncestorOf(focus))
            return false;
        QPointer<QWidget> window = m_window.data();
        const quint64 releases = m_releases;
        check();
        if (!m_window) {
            // The opening got ready on this very key: the held keys went on
            // to the focus it gave, and this one follows them there rather
            // than on to the widget it was sent to before.
            if (m_releases == releases || !window)
                return false;
            replayOne(window, e);
            return true;
        }
        m_keys.push_back(std::unique_ptr<QEvent>(e->clone()));
        return true;
    }

    // A click while keys wait: they reach their own opening first where it is
    // ready, else nothing; never what the click opens next.
    void pressed(QWidget* w)
    {
        if (m_replaying || !m_window || m_keys.empty() || w->window() != m_window)
            return;
        check();
        if (m_window && !m_keys.empty())
            drop();
    }

    void check()
    {
        if (m_replaying || !m_window)
            return;
        if (!m_area || !m_area->isVisible()) {
            // The screen or dialog closed before it was ready: its keys were
            // for it, and reach nothing else (the screen beneath).
            end();
            return;
        }
        if (ready()) {
            letGo();
            return;
        }
        if (m_clock.elapsed() < kOpeningLimitMs)
            return;
        // Waited too long: a field of the opening holding the focus takes the
        // keys as typed; anywhere else they would be lost unseen.
        if (fieldHasFocus())
            letGo();
        else
            drop();
    }

    // The opening is over: its keys go on to the focus it gave.
    void letGo()
    {
        QPointer<QWidget> window = m_window.data();
        end();
        ++m_releases;
        if (window)
            replay(window);
    }

    bool ready()
    {
        QWidget* area = m_area;
        if (m_turnPending || loading(area))
            return false;
        QWidget* focus = m_window->focusWidget();
        // Inside it: a screen holding the focus itself gives it nowhere yet;
        // a table a menu's action was chosen on holds it as its own.
        const bool placed = focus && focus->isVisible() && (area->isAncestorOf(focus) || (focus == area && m_turnHold))
                            && KeyboardNav::isTabStop(focus);
        if (placed)
            return true;
        // Loaded, with the focus on the page itself: once the opening's own
        // code had its turn (a form's first field), the screen's start has it.
        if (!m_loadsSeenDone) {
            m_loadsSeenDone = true;
            return false;
        }
        const bool ours = !focus || !focus->isVisible() || focus == area || area->isAncestorOf(focus);
        if (ours) {
            if (QWidget* start = KeyboardNav::screenStart(area)) {
                if (KeyboardNav::isFigure(start))
                    KeyboardNav::focusToType(start);
                else
                    start->setFocus(Qt::OtherFocusReason);
            }
        }
        return true;
    }

    // The focus is on a field inside the opening (or the stop it starts at),
    // where what was typed lands as it would once the opening is ready.
    bool fieldHasFocus() const
    {
        QWidget* focus = m_window ? m_window->focusWidget() : nullptr;
        return focus && m_area && focus->isVisible() && m_area->isAncestorOf(focus) && KeyboardNav::isTabStop(focus)
               && (KeyboardNav::isField(focus) || KeyboardNav::isStartStop(focus));
    }

    // The keys are let go untaken; where any was typed (not only the release
    // of the key that opened), the clerk is told, so nothing is lost unseen.
    void drop()
    {
        const bool typed = std::any_of(m_keys.begin(), m_keys.end(), [](const std::unique_ptr<QEvent>& e) {
            if (e->type() == QEvent::KeyPress)
                return true;
            return e->type() == QEvent::InputMethod
                   && !static_cast<const QInputMethodEvent*>(e.get())->commitString().isEmpty();
        });
        QPointer<QWidget> window = m_window.data();
        end();
        m_keys.clear();
        if (typed && window)
            Notice::show(window, keysNotTaken(), NoticeKind::Warning);
    }

    void end()
    {
        m_area = nullptr;
        m_window = nullptr;
        m_started.clear();
        m_poll.stop();
    }

    // ---- handing the keys on -----------------------------------------------

    // The held keys go on in order, each to the focus of its moment. A key
    // that starts another hold (an opening, a save) hands it the rest.
    void replay(QWidget* window)
    {
        std::vector<std::unique_ptr<QEvent>> keys = std::move(m_keys);
        m_keys.clear();
        QPointer<QWidget> target = window;
        const quint64 generation = m_generation;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (m_generation != generation) {
                std::vector<std::unique_ptr<QEvent>> rest;
                for (std::size_t j = i; j < keys.size(); ++j)
                    rest.push_back(std::move(keys[j]));
                for (auto& k : m_keys)
                    rest.push_back(std::move(k));
                m_keys = std::move(rest);
                return;
            }
            if (!target)
                return;
            replayOne(target, keys[i].get());
        }
    }

    void replayOne(QWidget* window, QEvent* e)
    {
        m_replaying = true;
        KeyboardNav::sendTyped(window, e);
        m_replaying = false;
    }

    // Hears when the answer `w` brings has been handled. A watcher tells it
    // is finished before its handler has run, so the handler's end is heard
    // here, after the handler's own connection.
    void watch(QFutureWatcherBase* w)
    {
        if (m_watched.contains(w))
            return;
        m_watched.insert(w);
        connect(w, &QFutureWatcherBase::finished, this, [this, w] { m_answered.insert(w); });
        connect(w, &QObject::destroyed, this, [this, w] {
            m_watched.remove(w);
            m_answered.remove(w);
        });
    }

    bool pending(QFutureWatcherBase* w)
    {
        if (m_answered.contains(w) || w->isCanceled())
            return false;
        watch(w);
        return true;
    }

    // Whether work that `area` waits for is still running: an answer of the
    // database not yet handled by its watcher inside it (whenFinished,
    // runLoad), or by any watcher of the window made since the hold began.
    bool loading(QWidget* area)
    {
        bool waiting = false;
        for (QFutureWatcherBase* w : area->findChildren<QFutureWatcherBase*>())
            waiting = pending(w) || waiting;
        for (const QPointer<QFutureWatcherBase>& w : std::as_const(m_started)) {
            if (w)
                waiting = pending(w) || waiting;
        }
        return waiting;
    }

    // The one buffer: keys and input-method text, in the order typed.
    std::vector<std::unique_ptr<QEvent>> m_keys;
    quint64 m_generation = 0;
    bool m_replaying = false;

    // The opening waited for.
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_window;
    QSet<const QObject*> m_watched;
    QSet<const QObject*> m_answered;
    QList<QPointer<QFutureWatcherBase>> m_started;
    QTimer m_poll;
    QElapsedTimer m_clock;
    quint64 m_releases = 0;
    bool m_turnPending = false;
    bool m_turnHold = false;
    bool m_loadsSeenDone = false;

    // The save in flight, what it opened as it answered, and the way out asked meanwhile.
    QPointer<SaveHold> m_save;
    QPointer<QWidget> m_openingAfterSave;
    bool m_openingAfterSaveWaits = false;
    std::function<void()> m_afterSave;

    // An Enter down now, and one that pressed a save and is still down.
    bool m_enterPhysicallyDown = false;
    bool m_enterDown = false;
    // Its release was seen, at this moment: a press at the same moment is a repeat.
    bool m_enterLetGo = false;
    quint64 m_enterLetGoAt = 0;

    // A press being handled: a button it greys and an answer it waits for make it a save.
    struct Press {
        bool on = false;
        bool opening = false;
        QPointer<QWidget> scope;
        QPointer<QWidget> focus;
        QList<QPointer<QAbstractButton>> greyed;
        QList<QPointer<QFutureWatcherBase>> answers;
    } m_press;
    quint64 m_pressTurn = 0;
};

QPointer<Holder> g_holder;
} // namespace

// ---- SaveHold -------------------------------------------------------------

SaveHold* SaveHold::begin(QWidget* area)
{
    if (!g_holder || !area || !area->window())
        return nullptr;
    auto* hold = new SaveHold(area);
    g_holder->saveBegan(hold);
    return hold;
}

SaveHold::SaveHold(QWidget* area) : QObject(area->window()), m_area(area), m_window(area->window())
{
    setObjectName(QStringLiteral("saveHold"));
    QWidget* focus = m_window->focusWidget();
    m_typingBefore = takesText(focus);
    if (auto* button = actionButton(focus))
        m_button = button;
    // The focus waits on the form, never on the field after the button the
    // save greys out. A form holding the focus is no stop: Tab from it
    // enters the form again.
    if (focus && focus != area) {
        m_focusBefore = focus;
        area->setFocus(Qt::OtherFocusReason);
    }
    m_heldFocus = m_window->focusWidget();
    // A form gone before its save ended (its window closing): its keys reach
    // nothing, and what waited for the save goes on. One that its done save
    // closed before the end was heard hands them on to what is in front.
    connect(area, &QObject::destroyed, this, [this] {
        if (g_holder)
            g_holder->saveOver(this, m_ending);
    });
}

void SaveHold::setPressed(QWidget* button, QWidget* focus)
{
    m_button = button;
    if (focus && focus != m_area)
        m_focusBefore = focus;
    m_typingBefore = takesText(focus);
}

void SaveHold::end()
{
    if (m_ending)
        return;
    m_ending = true;
    QMetaObject::invokeMethod(this, [this] {
        if (g_holder)
            g_holder->saveOver(this, true);
        else
            deleteLater();
    }, Qt::QueuedConnection);
}

// ---- HeldKeys -------------------------------------------------------------

void HeldKeys::install(QApplication& app)
{
    if (g_holder)
        return;
    g_holder = new Holder(&app);
    // Installed after the keyboard's own filter, so it sees every event first.
    app.installEventFilter(g_holder);
}

void HeldKeys::forOpening(QWidget* area, bool waitTurn)
{
    if (g_holder)
        g_holder->waitFor(area, waitTurn);
}

SaveHold* HeldKeys::saveIn(const QWidget* w)
{
    SaveHold* hold = g_holder ? g_holder->save() : nullptr;
    return hold && w && hold->window() == w->window() ? hold : nullptr;
}

bool HeldKeys::afterSave(const QWidget* w, std::function<void()> then)
{
    return g_holder && g_holder->afterSave(w, std::move(then));
}

void HeldKeys::setWayOut(QWidget* w)
{
    if (w)
        w->setProperty(kWayOut, true);
}

void HeldKeys::loadStarted(QObject* context, QFutureWatcherBase* watcher)
{
    // Holds are the UI thread's; work elsewhere waits on nothing of theirs.
    if (!g_holder || !qApp || QThread::currentThread() != qApp->thread())
        return;
    g_holder->loadStarted(context, watcher);
}

// ---- HeldWrite ------------------------------------------------------------

void HeldWrite::Detail::answer(SaveHold* hold, QWidget* area, const QFuture<Outcome>& written, Answered answered,
                               const QString& failureLog)
{
    const QPointer<SaveHold> held = hold;
    whenFinished(area, written, [held, answered = std::move(answered), failureLog](QFuture<Outcome> done) {
        const Outcome outcome = outcomeOf(done, failureLog);
        if (answered)
            answered(outcome);
        // Ends once this turn is over: what the answer did (a form closed, a
        // reload asked) is seen before a way out held meanwhile goes on.
        if (held)
            held->end();
    });
}

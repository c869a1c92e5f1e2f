#include "ui/keyboard_nav.h"

#include "services/async.h"
#include "ui/focus_ring.h"
#include "ui/held_keys.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QFutureWatcherBase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QScrollArea>
#include <QSet>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kRingGap = 3;   // between the widget's edge and the ring's outer edge
constexpr int kRingWidth = 2;

// A box of widgets and where it stands among its siblings.
struct Unit {
    QRect rect;
    QList<QWidget*> stops;
};

// Two boxes share a row when they overlap by at least half the lower one's height.
bool sameRow(const QRect& a, const QRect& b)
{
    const int overlap = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top()) + 1;
    return overlap > 0 && overlap * 2 >= qMin(a.height(), b.height());
}

QList<QWidget*> inReadingOrder(QList<Unit> units)
{
    std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    QList<QWidget*> out;
    qsizetype i = 0;
    while (i < units.size()) {
        // A row: the boxes sharing the band of its topmost one, read left to right.
        const QRect band = units.at(i).rect;
        qsizetype end = i + 1;
        while (end < units.size() && sameRow(band, units.at(end).rect))
            ++end;
        std::stable_sort(units.begin() + i, units.begin() + end, [](const Unit& a, const Unit& b) {
            return a.rect.left() != b.rect.left() ? a.rect.left() < b.rect.left() : a.rect.top() < b.rect.top();
        });
        for (; i < end; ++i)
            out += units.at(i).stops;
    }
    return out;
}

// A modal dialog drawn inside a window is a scope of its own: the screen
// beneath never takes part in its Tab order, nor it in the screen's.
bool isScope(const QWidget* w)
{
    if (w->isWindow())
        return true;
    const auto* d = qobject_cast<const QDialog*>(w);
    return d && d->isModal();
}

// A sibling drawn above `w` hides it whole (a drawer's scrim): what cannot be seen takes no Tab.
bool coveredBySibling(const QWidget* w, const QObjectList& siblings, qsizetype at)
{
    for (qsizetype i = at + 1; i < siblings.size(); ++i) {
        auto* s = qobject_cast<QWidget*>(siblings.at(i));
        if (s && !s->isHidden() && !s->isWindow() && !s->testAttribute(Qt::WA_TransparentForMouseEvents)
            && s->geometry().contains(w->geometry()))
            return true;
    }
    return false;
}

const char* const kTabLast = "tabLastAmongSiblings";
const char* const kTabEntryArea = "tabEntryArea";
const char* const kTabEntry = "tabEntry";
const char* const kFigure = "figureToType";
const char* const kDatePicker = "datePicker";

QList<QWidget*> stopsUnder(QWidget* node)
{
    QList<Unit> units;
    QList<Unit> last;
    const QObjectList& children = node->children();
    for (qsizetype i = 0; i < children.size(); ++i) {
        auto* w = qobject_cast<QWidget*>(children.at(i));
        if (!w || w->isHidden() || isScope(w) || coveredBySibling(w, children, i))
            continue;
        QList<QWidget*> stops;
        if (KeyboardNav::isTabStop(w))
            stops.append(w);
        stops += stopsUnder(w);
        if (!stops.isEmpty())
            (KeyboardNav::isTabLast(w) ? last : units).append({w->geometry(), stops});
    }
    return inReadingOrder(units) + inReadingOrder(last);
}

// Where Tab goes from `focus`, which is no stop: the first (or last) stop
// inside the nearest widget holding it that has any, else the scope's.
qsizetype fromOutsideTheStops(const QList<QWidget*>& order, QWidget* focus, bool forward)
{
    for (QWidget* area = focus; area && !area->isWindow(); area = area->parentWidget()) {
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (area->isAncestorOf(order.at(i))) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        if (first >= 0)
            return forward ? first : last;
    }
    return forward ? 0 : order.size() - 1;
}

// An entry area reached from outside it is entered at its marked stop, else at its first.
QWidget* enteredAt(const QList<QWidget*>& order, QWidget* focus, QWidget* to)
{
    QWidget* area = nullptr;
    for (QWidget* p = to->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (p->property(kTabEntryArea).toBool())
            area = p;
    }
    if (!area || (focus && (focus == area || area->isAncestorOf(focus))))
        return to;
    QWidget* first = nullptr;
    for (QWidget* w : order) {
        if (!area->isAncestorOf(w))
            continue;
        if (w->property(kTabEntry).toBool())
            return w;
        if (!first)
            first = w;
    }
    return first ? first : to;
}

// Shift+Tab undoes the Tab that entered an entry area from outside (a form's
// last control to the drawer's row): from the stop it reached, the focus goes
// back to where it came from rather than up the area.
QPointer<QWidget> g_tabEnteredFrom;
QPointer<QWidget> g_tabEnteredAt;

QWidget* entryAreaOf(QWidget* w)
{
    QWidget* area = nullptr;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget()) {
        if (p->property(kTabEntryArea).toBool())
            area = p;
    }
    return area;
}

// Whether `now` holds the focus only for a while over `at`: nothing has it
// (the window left, a dialog closing), or a dialog drawn in `at`'s window has it.
bool askedOver(const QWidget* now, const QWidget* at)
{
    if (!now)
        return true;
    for (const QWidget* p = now; p && !p->isWindow(); p = p->parentWidget()) {
        if (isScope(p))
            return !p->isAncestorOf(at) && p->window() == at->window();
    }
    return false;
}

void noteTabEntered(QWidget* from, QWidget* reached)
{
    QWidget* area = entryAreaOf(reached);
    if (!area || !from)
        return;
    if (from == area || area->isAncestorOf(from))
        return;
    g_tabEnteredFrom = from;
    g_tabEnteredAt = reached;
    // Only while the focus stays where that Tab put it: once it moves on, Shift+Tab is plain again.
    // A question asked over it (Enter on the row: "Discard changes?") only
    // borrows the focus, and "Keep editing" gives it back.
    static QMetaObject::Connection forgetting;
    if (!forgetting)
        forgetting = QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
            if (g_tabEnteredAt && now != g_tabEnteredAt && !askedOver(now, g_tabEnteredAt)) {
                g_tabEnteredAt = nullptr;
                g_tabEnteredFrom = nullptr;
            }
        });
}

QWidget* tabEnteredFrom(const QList<QWidget*>& order, QWidget* focus)
{
    if (!focus || focus != g_tabEnteredAt || !g_tabEnteredFrom || !order.contains(g_tabEnteredFrom.data()))
        return nullptr;
    QWidget* back = g_tabEnteredFrom;
    g_tabEnteredFrom = nullptr;
    g_tabEnteredAt = nullptr;
    return back;
}

// The ring around the widget that has keyboard focus: a child of its parent,
// drawn over it and taking no clicks, so the widget itself looks as ever.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void around(const QWidget* target)
    {
        // Within what the holders show (a menu row wider than its drawer), so it is drawn whole.
        QWidget* holder = parentWidget();
        const QRect r = target->geometry().adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap)
                        & FocusRingLook::visibleRect(holder);
        // What lies behind it, looked at with the ring away.
        hide();
        m_colour = FocusRingLook::colourOn(FocusRingLook::backgroundIn(holder, r, target->geometry()),
                                           KeyboardNav::ringColour());
        setGeometry(r);
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_colour, kRingWidth));
        p.setBrush(Qt::NoBrush);
        const qreal half = kRingWidth / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 10, 10);
    }

private:
    QColor m_colour = KeyboardNav::ringColour();
};

// A field that opens a pick-list or calendar: a pick box, a date field, or a
// button drawn as a field box whose click offers the choices.
bool isPickField(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w)
           && (w->property("pickBox").toBool() || w->property(kDatePicker).toBool()
               || w->property("role").toString() == QLatin1String("fieldBox"));
}

// The ✕ that closes a dialog from its heading.
bool isCloseButton(const QWidget* w)
{
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    return b && (b->objectName() == QLatin1String("close") || b->text() == QStringLiteral("✕")
                 || b->text() == QStringLiteral("×"));
}

QWidget* wheelGuarded(QWidget* w)
{
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p))
            return p;
        if (qobject_cast<QAbstractScrollArea*>(p))
            return nullptr;
    }
    return nullptr;
}

} // namespace

// A button of a choose-one group that is not the chosen one: Tab stops at the
// chosen button alone, and the arrows move within the group (as radio buttons).
bool KeyboardNav::otherThanTheChosen(const QWidget* w)
{
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b || !b->isCheckable() || b->isChecked())
        return false;
    if (const QButtonGroup* g = b->group())
        return g->exclusive() && g->checkedButton();
    if (!b->autoExclusive() || !b->parentWidget())
        return false;
    for (const QAbstractButton* s : b->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (s != b && s->autoExclusive() && s->isChecked())
            return true;
    }
    return false;
}

namespace {
const char* const kStartStop = "startStopOfScreen";

class KeyboardFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        // A key or wheel taken here is accepted, so it goes to no parent as well.
        case QEvent::KeyPress:
            if (!keyPress(watched, static_cast<QKeyEvent*>(event)))
                return false;
            event->accept();
            return true;
        case QEvent::Wheel:
            if (!wheel(watched, static_cast<QWheelEvent*>(event)))
                return false;
            event->accept();
            return true;
        case QEvent::FocusIn:
            focusIn(watched, static_cast<QFocusEvent*>(event));
            break;
        case QEvent::Polish:
            if (watched->isWidgetType())
                keepWheelFocusOff(static_cast<QWidget*>(watched));
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Also when a widget holding it moves: a menu scrolled to show the
            // focused row shows the ring, first worked out while the row was out of view.
            if (watched == m_target
                || (m_target && watched->isWidgetType() && static_cast<QWidget*>(watched)->isAncestorOf(m_target)))
                placeRing();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            if (watched == m_target)
                placeRing();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool keyPress(QObject* watched, QKeyEvent* e)
    {
        m_keyboard = true;
        QWidget* focus = QApplication::focusWidget();
        // The event comes to the focus widget first (or the window, when none has focus).
        if (focus ? watched != focus : !(watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()))
            return false;
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        if (focus && isPickField(focus) && focus->isEnabled()) {
            auto* picker = static_cast<QAbstractButton*>(focus);
            // A date field has no search: only the opening keys count there.
            const bool character = !e->text().isEmpty() && e->text().at(0).isPrint() && !e->text().at(0).isSpace();
            if (!(character && picker->property(kDatePicker).toBool())
                && KeyboardNav::pickerKey(picker, e, [picker] { picker->click(); }))
                return true;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier && focus) {
            // An entry that acts on Enter (moves on, saves) has the key to itself:
            // the dialog around it must not act on it too once the focus moved on.
            if (KeyboardNav::entryAnswersEnter(focus)) {
                static_cast<QObject*>(focus)->event(e);
                return true;
            }
            return pressButton(focus);
        }
        const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
        if (!tab || (mods | Qt::ShiftModifier) != Qt::ShiftModifier)
            return false;
        // A text box moves on too: a form's notes take no tab characters.
        if (focus && focus->window()->windowType() == Qt::Popup)
            return false;
        const bool forward = e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier);
        if (!focus) {
            // Into the open dialog or sheet of the window, else the window.
            QWidget* scope = static_cast<QWidget*>(watched);
            for (QDialog* d : scope->findChildren<QDialog*>()) {
                if (d->isVisible() && d->isModal() && !d->isWindow())
                    scope = d;
            }
            const QList<QWidget*> order = KeyboardNav::readingOrder(scope);
            if (order.isEmpty())
                return false;
            enteredAt(order, nullptr, forward ? order.first() : order.last())
                ->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return KeyboardNav::moveFocus(forward);
    }

    // Enter on a focused button presses it, as Space does: any button, a
    // painted one of our own too. A check box or radio button is a choice,
    // not an action: Space ticks it, and Enter goes on to the dialog around it
    // (its default action), so a clerk confirming never flips a tick unseen.
    static bool pressButton(QWidget* focus)
    {
        if (auto* tool = qobject_cast<QToolButton*>(focus); tool && tool->menu()) {
            tool->showMenu();
            return true;
        }
        auto* button = qobject_cast<QAbstractButton*>(focus);
        if (!button || qobject_cast<QCheckBox*>(focus) || qobject_cast<QRadioButton*>(focus) || !button->isEnabled())
            return false;
        button->click();
        return true;
    }

    // Qt gives a WheelFocus widget the focus on a real wheel turn before any
    // filter sees it, so a drop-down or spin box under a passing wheel would
    // take the focus and then the turn. Such fields take the focus by click and Tab only.
    static void keepWheelFocusOff(QWidget* w)
    {
        if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus && wheelGuarded(w))
            w->setFocusPolicy(Qt::StrongFocus);
    }

    bool wheel(QObject* watched, QWheelEvent* e)
    {
        if (!watched->isWidgetType())
            return false;
        QWidget* guarded = wheelGuarded(static_cast<QWidget*>(watched));
        if (!guarded || guarded->hasFocus())
            return false;
        // Not focused: the value stays, and the page beneath scrolls.
        for (QWidget* p = guarded->parentWidget(); p; p = p->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
                QWidget* viewport = area->viewport();
                QWheelEvent copy(viewport->mapFromGlobal(e->globalPosition()), e->globalPosition(), e->pixelDelta(),
                                 e->angleDelta(), e->buttons(), e->modifiers(), e->phase(), e->inverted(), e->source());
                QCoreApplication::sendEvent(viewport, &copy);
                break;
            }
            if (p->isWindow())
                break;
        }
        return true;
    }

    void focusIn(QObject* watched, QFocusEvent* e)
    {
        if (!watched->isWidgetType())
            return;
        auto* w = static_cast<QWidget*>(watched);
        if (w != QApplication::focusWidget())
            return;
        // Shown for the keyboard; a click hides it until a key is pressed again.
        if (e->reason() == Qt::MouseFocusReason)
            m_keyboard = false;
        else if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason
                 || e->reason() == Qt::ShortcutFocusReason)
            m_keyboard = true;
        if (m_target != w) {
            if (m_target)
                m_target->removeEventFilter(this);
            m_target = w;
        }
        placeRing();
    }

    void placeRing()
    {
        QWidget* target = m_target;
        // A container holding the focus only so that keys reach it (a screen
        // just shown, a page) is no stop of its own: no ring around a whole page.
        const bool container = !(target && (target->focusPolicy() & Qt::TabFocus)) || qobject_cast<QScrollArea*>(target);
        const bool show = target && m_keyboard && !container && target->isVisible()
                          && target == QApplication::focusWidget() && target->parentWidget() && !target->isWindow();
        if (!show) {
            if (m_ring)
                m_ring->hide();
            return;
        }
        if (!m_ring || m_ring->parentWidget() != target->parentWidget()) {
            delete m_ring;
            m_ring = new FocusRing(target->parentWidget());
        }
        m_ring->around(target);
    }

public:
    void watchFocus(QWidget* old, QWidget* now)
    {
        if (old && old != now && old == m_target)
            old->removeEventFilter(this);
        if (!now) {
            m_target = nullptr;
            placeRing();
        }
    }

private:
    bool m_keyboard = true;
    QPointer<QWidget> m_target;
    QPointer<FocusRing> m_ring;
};

} // namespace

namespace {
QPointer<QObject> installed;
} // namespace

void KeyboardNav::install(QApplication& app)
{
    if (installed)
        return;
    auto* filter = new KeyboardFilter(&app);
    installed = filter;
    app.installEventFilter(filter);
    QObject::connect(&app, &QApplication::focusChanged, filter, &KeyboardFilter::watchFocus);
    // Typed keys are held before this filter sees them.
    HeldKeys::install(app);
    AsyncWatch::setListener(&HeldKeys::loadStarted);
}

void KeyboardNav::setTabLast(QWidget* w)
{
    w->setProperty(kTabLast, true);
}

bool KeyboardNav::isTabLast(const QWidget* w)
{
    return w->property(kTabLast).toBool();
}

QWidget* KeyboardNav::scopeOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (isScope(p))
            return p;
    }
    return nullptr;
}

bool KeyboardNav::isTabStop(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && !w->focusProxy()
           && !qobject_cast<const QScrollArea*>(w) && !w->isHidden() && !otherThanTheChosen(w);
}

QList<QWidget*> KeyboardNav::readingOrder(QWidget* scope)
{
    return scope && scope->isVisible() ? stopsUnder(scope) : QList<QWidget*>();
}

void KeyboardNav::setTabEntryArea(QWidget* area)
{
    area->setProperty(kTabEntryArea, true);
}

void KeyboardNav::setTabEntry(QWidget* w, bool entry)
{
    w->setProperty(kTabEntry, entry);
}


bool KeyboardNav::moveFocus(bool forward)
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* scope = focus ? scopeOf(focus) : nullptr;
    // Rows just added are shown (a layout shows a new child from the event
    // loop) and placed before their places are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QWidget*> order = readingOrder(scope);
    if (order.isEmpty())
        return false;
    const qsizetype at = order.indexOf(focus);
    const qsizetype n = order.size();
    const qsizetype to = at < 0 ? fromOutsideTheStops(order, focus, forward) : (at + (forward ? 1 : n - 1)) % n;
    QWidget* next = enteredAt(order, focus, order.at(to));
    if (forward)
        noteTabEntered(focus, next);
    else if (QWidget* back = tabEnteredFrom(order, focus))
        next = back;
    focusAndShow(next, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

namespace {
void showInPages(QWidget* w)
{
    // Innermost page first; never sideways for its own sake.
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p))
            area->ensureWidgetVisible(w, 0, 24);
    }
}
} // namespace

void KeyboardNav::focusAndShow(QWidget* w, Qt::FocusReason reason)
{
    if (!w)
        return;
    w->setFocus(reason);
    showInPages(w);
    QTimer::singleShot(0, w, [w] { showInPages(w); });
}

namespace {
// Waits with the focus parked on `park` until `to` shows, then hands it on;
// gone as soon as the focus leaves `park` or either widget goes.
class FocusReturn : public QObject {
public:
    FocusReturn(QWidget* to, QWidget* park) : QObject(to), m_to(to), m_park(park)
    {
        setObjectName(QStringLiteral("focusReturn"));
        to->installEventFilter(this);
        connect(park, &QObject::destroyed, this, &QObject::deleteLater);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now != m_park)
                deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_to && event->type() == QEvent::Show) {
            // Once the stack showing it has settled its own focus.
            QTimer::singleShot(0, this, [this] {
                QWidget* focus = QApplication::focusWidget();
                if (m_to && m_to->isVisible() && (!focus || focus == m_park))
                    m_to->setFocus(Qt::OtherFocusReason);
                deleteLater();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_to;
    QPointer<QWidget> m_park;
};
} // namespace

void KeyboardNav::returnFocus(QWidget* to)
{
    if (!to)
        return;
    if (to->isVisible()) {
        to->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* park = to->parentWidget();
    while (park && !park->isVisible())
        park = park->parentWidget();
    // Hidden with its whole screen (another screen shown, the window shut): not ours to move.
    if (!park || park->isWindow() || qobject_cast<const Navigator*>(park))
        return;
    for (QObject* old : to->findChildren<QObject*>(QStringLiteral("focusReturn"), Qt::FindDirectChildrenOnly))
        delete old;
    park->setFocus(Qt::OtherFocusReason);
    new FocusReturn(to, park);
}

void KeyboardNav::focusAdded(QWidget* field)
{
    if (!field)
        return;
    // A widget put in a layout shows from the event loop unless hidden on purpose.
    QList<QWidget*> waiting;
    for (QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
        if (!w->isHidden())
            continue;
        if (w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return;
        waiting.prepend(w);
    }
    for (QWidget* w : std::as_const(waiting))
        w->show();
    focusAndShow(field, Qt::OtherFocusReason);
}

void KeyboardNav::focusFirstIn(QWidget* area)
{
    if (!installed || !area)
        return;
    QTimer::singleShot(0, area, [area] {
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == area || area->isAncestorOf(focus)))
            return;
        // A figure's text is selected; a form's first field keeps its text as it is.
        if (QWidget* figure = figureIn(area))
            focusToType(figure);
        else if (QWidget* to = openingStop(area))
            to->setFocus(Qt::OtherFocusReason);
    });
}

void KeyboardNav::holdTypedKeys(QWidget* area)
{
    HeldKeys::forOpening(area, false);
}

void KeyboardNav::sendTyped(QWidget* window, QEvent* e)
{
    if (e->type() == QEvent::InputMethod) {
        // As the input method sends it: to the focus of that moment.
        if (QWidget* focus = window->focusWidget())
            QCoreApplication::sendEvent(focus, e);
    } else if (QWindow* handle = window->windowHandle()) {
        // Through the window, as the window system sends it: to the focus
        // of that moment, or to an open menu.
        QCoreApplication::sendEvent(handle, e);
    } else if (QWidget* focus = window->focusWidget()) {
        QCoreApplication::sendEvent(focus, e);
    }
}

void KeyboardNav::holdTypedKeysForOpening(QWidget* from)
{
    HeldKeys::forOpening(from, true);
}

bool KeyboardNav::isStartStop(const QWidget* w)
{
    return w && w->property(kStartStop).toBool();
}

bool KeyboardNav::isFigure(const QWidget* w)
{
    return w && w->property(kFigure).toBool();
}

void KeyboardNav::setStartStop(QWidget* w)
{
    if (w)
        w->setProperty(kStartStop, true);
}

QWidget* KeyboardNav::screenStart(QWidget* screen)
{
    if (!screen)
        return nullptr;
    const QList<QWidget*> order = readingOrder(screen);
    for (QWidget* w : order) {
        if (w->property(kStartStop).toBool())
            return w;
    }
    if (QWidget* figure = figureIn(screen))
        return figure;
    // Never a button: a typed Enter would press what the clerk did not choose.
    for (QWidget* w : order) {
        if (isField(w))
            return w;
    }
    return nullptr;
}

bool KeyboardNav::isField(const QWidget* w)
{
    if (!w)
        return false;
    if (const auto* entry = qobject_cast<const QLineEdit*>(w))
        return !entry->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(w))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    if (qobject_cast<const QComboBox*>(w) || isPickField(w))
        return true;
    // The day grid of a calendar: arrows move the day, digits type a date.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<const QCalendarWidget*>(p))
            return qobject_cast<const QAbstractItemView*>(w) != nullptr;
    }
    return false;
}

QWidget* KeyboardNav::openingStop(QWidget* area)
{
    if (!area)
        return nullptr;
    if (QWidget* figure = figureIn(area))
        return figure;
    const QList<QWidget*> order = readingOrder(area);
    for (QWidget* w : order) {
        if (isField(w))
            return w;
    }
    if (QPushButton* action = defaultAction(area); action && order.contains(action))
        return action;
    // A choice without a default (a yes/no whose confirm is destructive, a
    // list to pick from): its first stop, but never the ✕ of its heading.
    for (QWidget* w : order) {
        if (!isCloseButton(w))
            return w;
    }
    return order.isEmpty() ? nullptr : order.first();
}

void KeyboardNav::setDatePicker(QWidget* w)
{
    if (w)
        w->setProperty(kDatePicker, true);
}

void KeyboardNav::setFigure(QWidget* entry)
{
    if (entry)
        entry->setProperty(kFigure, true);
}

QWidget* KeyboardNav::figureIn(QWidget* area)
{
    if (!area)
        return nullptr;
    const QList<QWidget*> order = readingOrder(area);
    const auto it = std::find_if(order.begin(), order.end(), [](const QWidget* w) {
        return w->property(kFigure).toBool() && w->isEnabled();
    });
    return it == order.end() ? nullptr : *it;
}

void KeyboardNav::focusToType(QWidget* w)
{
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* entry = qobject_cast<QLineEdit*>(w); entry && !entry->isReadOnly())
        entry->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w); spin && !spin->isReadOnly())
        spin->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

bool KeyboardNav::pickerKey(QWidget* picker, QKeyEvent* e, const std::function<void()>& open)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool opens = ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_F4)
                        && mods == Qt::NoModifier)
                       || (e->key() == Qt::Key_Down && mods == Qt::AltModifier);
    if (opens) {
        open();
        return true;
    }
    const QString typed = e->text();
    if ((mods | Qt::ShiftModifier) != Qt::ShiftModifier || typed.isEmpty() || !typed.at(0).isPrint() || typed.at(0).isSpace())
        return false;
    open();
    // The list opened takes the focus in its search line: the character starts the search.
    if (auto* search = qobject_cast<QLineEdit*>(QApplication::focusWidget()); search && search != picker)
        search->insert(typed);
    return true;
}

namespace {
struct EntrySignals : QLineEdit {
    static bool answersEnter(const QLineEdit* e)
    {
        return (e->*(&EntrySignals::isSignalConnected))(QMetaMethod::fromSignal(&QLineEdit::returnPressed));
    }
};

bool isActionButton(const QPushButton* b)
{
    const QString name = b->objectName();
    const QString variant = b->property("variant").toString();
    return b->isVisible() && b->isEnabled() && !b->isCheckable() && !isPickField(b) && name != QLatin1String("cancel")
           && name != QLatin1String("close") && variant != QLatin1String("danger") && variant != QLatin1String("text")
           && variant != QLatin1String("muted");
}
} // namespace

bool KeyboardNav::entryAnswersEnter(const QWidget* focus)
{
    const auto* entry = qobject_cast<const QLineEdit*>(focus);
    return entry && EntrySignals::answersEnter(entry);
}

QPushButton* KeyboardNav::defaultAction(QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->isDefault() && b->isVisible())
            return b;
    }
    const QList<QWidget*> order = readingOrder(dialog);
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (auto* b = qobject_cast<QPushButton*>(*it); b && isActionButton(b))
            return b;
    }
    return nullptr;
}

QColor KeyboardNav::ringColour()
{
    return Theme::isDark() ? Brand::focusDark : Brand::blue;
}

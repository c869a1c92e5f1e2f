#include "ui/saving_keys.h"

#include "ui/keyboard_nav.h"
#include "ui/navigator.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace {
bool takesText(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}
} // namespace

SavingKeys* SavingKeys::hold(QWidget* area)
{
    if (!area || !area->window())
        return nullptr;
    return new SavingKeys(area);
}

SavingKeys::SavingKeys(QWidget* area)
    : QObject(area->window()), m_area(area), m_window(area->window()), m_navigator(Navigator::of(area))
{
    setObjectName(QStringLiteral("savingKeys"));
    QWidget* focus = m_window->focusWidget();
    m_typingBefore = takesText(focus);
    // The focus waits on the form, never on the field after the button the
    // save greys out. A form holding the focus is no stop: Tab from it
    // enters the form again.
    if (focus && focus != area) {
        m_focusBefore = focus;
        area->setFocus(Qt::OtherFocusReason);
    }
    qApp->installEventFilter(this);
    // A form gone before its save ended (its window closing): its keys reach
    // nothing, and nothing around it is asked, since it may be going too.
    connect(area, &QObject::destroyed, this, [this] {
        m_holding = false;
        m_enterDown = false;
        m_keys.clear();
        stop();
    });
    QTimer::singleShot(kLimitMs, this, [this] { handOn(); });
}

void SavingKeys::release()
{
    if (m_releasing)
        return;
    m_releasing = true;
    QMetaObject::invokeMethod(this, [this] { handOn(); }, Qt::QueuedConnection);
}

bool SavingKeys::pressesAgain(const QKeyEvent* key) const
{
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain)
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return true;
    return key->key() == Qt::Key_Space && !m_typingBefore;
}

bool SavingKeys::dropsRepeat(const QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && key->isAutoRepeat())
        return true;
    // Let go, or another key: the keys are the clerk's again.
    m_enterDown = false;
    stop();
    return false;
}

bool SavingKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!m_holding) {
        if (!m_enterDown || !watched->isWidgetType() || static_cast<QWidget*>(watched) != QApplication::focusWidget())
            return false;
        return dropsRepeat(static_cast<QKeyEvent*>(event));
    }
    if (!watched->isWidgetType() || !m_window)
        return false;
    auto* to = static_cast<QWidget*>(watched);
    if (to->window() != m_window)
        return false;
    // As the window hands it on: to the focus, or the window without one. A
    // key sent to some widget of the form is that widget's own.
    QWidget* focus = QApplication::focusWidget();
    if (focus ? to != focus : to != m_window.data())
        return false;
    event->accept();
    if (type == QEvent::ShortcutOverride)
        return true; // no shortcut fires meanwhile: the key comes as a key press, held here
    auto* key = static_cast<QKeyEvent*>(event);
    if (!pressesAgain(key))
        m_keys.push_back(std::unique_ptr<QKeyEvent>(key->clone()));
    else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        m_enterDown = type == QEvent::KeyPress || key->isAutoRepeat();
    return true;
}

void SavingKeys::handOn()
{
    if (!m_holding)
        return;
    m_holding = false;
    if (m_enterDown)
        QTimer::singleShot(kRepeatMs, this, [this] { stop(); });
    else
        stop();
    QWidget* window = m_window;
    if (!window)
        return;
    if (m_area && m_area->isVisible()) {
        // The form stays: the focus goes back where the save found it,
        // unless the clerk or the save's answer has put it elsewhere.
        QWidget* focus = window->focusWidget();
        if (m_focusBefore && (!focus || focus == m_area) && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
            m_focusBefore->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* front = m_navigator ? m_navigator->top() : nullptr;
               front && front->isVisible() && !m_keys.empty()) {
        // The form has closed: the keys wait for the screen beneath (a
        // register reading its rows again) as for an opening.
        KeyboardNav::holdTypedKeys(front);
    }
    std::vector<std::unique_ptr<QKeyEvent>> keys = std::move(m_keys);
    m_keys.clear();
    for (const auto& key : keys) {
        if (!window)
            break;
        KeyboardNav::sendTyped(window, key.get());
    }
}

void SavingKeys::stop()
{
    qApp->removeEventFilter(this);
    deleteLater();
}

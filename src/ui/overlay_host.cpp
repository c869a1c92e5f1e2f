#include "ui/overlay_host.h"

#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/theme.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>

#include <cmath>

namespace {
// Room kept between a centred panel and the window's edges.
constexpr int kInsetX = 40;
constexpr int kInsetY = 24;
constexpr int kCardRadius = 16;
constexpr int kSheetRadius = 24;
constexpr int kShadowSpread = 14;
// Every panel alive, oldest first. Kept apart from the widget tree: a panel
// goes as what opened it is deleted, and a walk down the window then would
// meet the children a dying ancestor is deleting.
QList<OverlayHost*>& livePanels()
{
    static QList<OverlayHost*> panels;
    return panels;
}

// What opened a panel anchored to the whole window: the panel in front
// there, else the screen on top of its stack. The panel then goes with it,
// as every panel goes with what opened it.
QWidget* openerOf(QWidget* anchor)
{
    if (!anchor || anchor != anchor->window())
        return anchor;
    QWidget* front = nullptr;
    for (OverlayHost* host : std::as_const(livePanels())) {
        if (host->window() == anchor && host->isVisible() && !host->isDropped())
            front = host;
    }
    if (front)
        return front;
    if (auto* nav = anchor->findChild<Navigator*>(); nav && nav->top())
        return nav->top();
    return anchor;
}
} // namespace

OverlayHost::OverlayHost(QWidget* anchor, Options options)
    : QDialog(anchor ? anchor->window() : nullptr), m_options(options), m_window(anchor ? anchor->window() : nullptr),
      m_anchor(openerOf(anchor))
{
    setObjectName(QStringLiteral("overlayHost"));
    livePanels().append(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    if (m_window) {
        // A child of the window, not a window: drawn by the window itself.
        setWindowFlags(Qt::Widget);
        m_window->installEventFilter(this);
        // The window tells it is going before its children go: what opened
        // this going with it then closes nothing.
        connect(m_window, &QObject::destroyed, this, [this] { m_windowGoing = true; });
    } else {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    }
    m_focusBefore = QApplication::focusWidget();
    // It lives no longer than what opened it: a choice made after that would
    // call into a screen that is gone.
    if (m_anchor)
        connect(m_anchor, &QObject::destroyed, this, &OverlayHost::drop);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("overlayPanel"));
    card->setProperty("placement", options.placement == Placement::Sheet ? QStringLiteral("sheet")
                                                                          : QStringLiteral("centre"));
    m_panel = card;
    place();
}

OverlayHost::~OverlayHost()
{
    livePanels().removeOne(this);
    if (m_window)
        m_window->removeEventFilter(this);
}

void OverlayHost::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    if (isHidden() && m_window)
        tellWindow();
    // Closed (not its window hidden): focus goes back where it was, also to a
    // register's rows that the dialog's work set reloading. Not when what
    // opened it is going: the focus is for what stays.
    if (isHidden() && !m_dropped)
        KeyboardNav::returnFocus(m_focusBefore);
}

void OverlayHost::done(int result)
{
    if (m_dropped)
        return;
    // A list or question opened from inside this panel closes with it.
    closeOpenedFrom(this);
    QDialog::done(result);
}

void OverlayHost::drop()
{
    if (m_dropped || m_windowGoing)
        return;
    m_dropped = true;
    closeOpenedFrom(this);
    disconnect(this, &QDialog::finished, nullptr, nullptr);
    disconnect(this, &QDialog::accepted, nullptr, nullptr);
    disconnect(this, &QDialog::rejected, nullptr, nullptr);
    if (isVisible())
        QDialog::done(Rejected);
    else
        deleteLater();
}

void OverlayHost::closeOpenedFrom(QWidget* area)
{
    if (!area)
        return;
    QList<QPointer<OverlayHost>> opened;
    for (OverlayHost* host : std::as_const(livePanels())) {
        QWidget* from = host->m_anchor;
        if (host != area && from && (from == area || area->isAncestorOf(from)))
            opened << host;
    }
    for (const QPointer<OverlayHost>& host : std::as_const(opened)) {
        if (host)
            host->drop();
    }
}

void OverlayHost::reject()
{
    if (m_discardAgreed || !Navigator::holdsChangedEntries(this)) {
        QDialog::reject();
        return;
    }
    QPointer<OverlayHost> self(this);
    Navigator::leaveArea(this, [self] {
        if (!self)
            return;
        self->m_discardAgreed = true;
        self->reject();
    });
}

QEvent::Type OverlayHost::panelChangedEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void OverlayHost::tellWindow()
{
    if (!m_window)
        return;
    QEvent changed(panelChangedEvent());
    QCoreApplication::sendEvent(m_window, &changed);
}

QColor OverlayHost::backdropColor()
{
    return Brand::scrim;
}

void OverlayHost::setPanel(QWidget* panel)
{
    if (!panel || panel == m_panel)
        return;
    delete m_panel;
    m_panel = panel;
    panel->setParent(this);
    panel->show();
    place();
}

QRect OverlayHost::panelGeometry() const
{
    return m_panel->geometry();
}

void OverlayHost::place()
{
    const QSize hint = m_panel->sizeHint().expandedTo(m_panel->minimumSizeHint());
    if (!m_window) {
        const int w = qBound(m_options.minWidth, hint.width(), qMax(m_options.minWidth, m_options.maxWidth));
        const int h = m_options.maxHeight > 0 ? m_options.maxHeight : m_panel->heightForWidth(w) > 0
                                                                           ? m_panel->heightForWidth(w)
                                                                           : hint.height();
        resize(w, h);
        m_panel->setGeometry(0, 0, w, h);
        return;
    }
    setGeometry(m_window->rect());
    const int W = width();
    const int H = height();
    if (m_options.placement == Placement::Centre) {
        const int room = qMax(0, W - 2 * kInsetX);
        const int w = qMin(room, qMax(m_options.minWidth, qMin(m_options.maxWidth, qMax(hint.width(), m_options.minWidth))));
        const int own = m_panel->heightForWidth(w) > 0 ? m_panel->heightForWidth(w) : hint.height();
        const int most = qMax(0, H - 2 * kInsetY);
        const int h = qMin(m_options.maxHeight > 0 ? m_options.maxHeight : own, most);
        const auto at = [&](int height) { return QRect((W - w) / 2, (H - height) / 2, w, height); };
        m_panel->setGeometry(at(h));
        if (m_options.maxHeight <= 0)
            growToContent(h, most, at);
    } else {
        const int own = m_panel->heightForWidth(W) > 0 ? m_panel->heightForWidth(W) : hint.height();
        const int most = H * 9 / 10;
        const int h = qMin(m_options.sheetFraction > 0 ? int(std::lround(H * m_options.sheetFraction)) : own, most);
        const auto at = [&](int height) { return QRect(0, H - height, W, height); };
        m_panel->setGeometry(at(h));
        if (m_options.sheetFraction <= 0)
            growToContent(h, most, at);
    }
    update();
    if (isVisible())
        tellWindow();
}

int OverlayHost::hiddenContentHeight() const
{
    // A scroll area of the panel (not one inside another) whose content is
    // taller than the room it has now. Measured at the width the content has
    // without a scroll bar: a wrapped line is as tall as that width makes it.
    int hidden = 0;
    for (QScrollArea* area : m_panel->findChildren<QScrollArea*>()) {
        QWidget* content = area->widget();
        if (!content || !area->widgetResizable() || !area->isVisibleTo(m_panel)
            || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        bool nested = false;
        for (QWidget* p = area->parentWidget(); p && p != m_panel && !nested; p = p->parentWidget())
            nested = qobject_cast<QAbstractScrollArea*>(p) != nullptr;
        if (nested)
            continue;
        const QRect room = area->contentsRect();
        const int needed = qMax(content->hasHeightForWidth() ? content->heightForWidth(room.width())
                                                             : content->sizeHint().height(),
                                content->minimumSizeHint().height());
        hidden = qMax(hidden, needed - room.height());
    }
    return hidden;
}

void OverlayHost::growToContent(int height, int most, const std::function<QRect(int)>& at)
{
    // A panel whose own height leaves part of its content to scroll, while
    // the window has room for it, grows by that part: a dialog that fits
    // shows no scroll bar. Sized before it shows, its parts are laid out first.
    if (height >= most)
        return;
    if (QLayout* lay = m_panel->layout())
        lay->activate();
    const int hidden = hiddenContentHeight();
    if (hidden <= 0)
        return;
    m_panel->setGeometry(at(qMin(most, height + hidden)));
    if (QLayout* lay = m_panel->layout())
        lay->activate();
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QDialog::eventFilter(watched, event);
}

bool OverlayHost::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // Keys typed here are ours: the screen beneath acts on none of them.
        if (m_window) {
            e->accept();
            return true;
        }
        break;
    case QEvent::LayoutRequest:
        place();
        break;
    case QEvent::KeyPress: {
        // Enter that the focused widget left: the dialog's default action, unless
        // the focused entry acted on it itself.
        auto* key = static_cast<QKeyEvent*>(e);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (key->key() == Qt::Key_Escape && plain) {
            // Escape does what the dialog's Cancel does (nothing while Cancel is disabled).
            if (auto* cancel = findChild<QPushButton*>(QStringLiteral("cancel")); cancel && cancel->isVisible()) {
                key->accept();
                if (cancel->isEnabled())
                    cancel->click();
                return true;
            }
            break;
        }
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain;
        if (!enter)
            break;
        key->accept();
        if (!KeyboardNav::entryAnswersEnter(focusWidget())) {
            if (QPushButton* b = KeyboardNav::defaultAction(this); b && b->isEnabled())
                b->click();
        }
        return true;
    }
    default:
        break;
    }
    return QDialog::event(e);
}

void OverlayHost::paintEvent(QPaintEvent*)
{
    if (!m_window)
        return;
    QPainter p(this);
    p.fillRect(rect(), backdropColor());
    // A soft shadow: rings of falling strength around the panel.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r = m_panel->geometry();
    const bool sheet = m_options.placement == Placement::Sheet;
    const qreal radius = sheet ? kSheetRadius : kCardRadius;
    for (int i = kShadowSpread; i > 0; i -= 2) {
        QPainterPath path;
        path.addRoundedRect(r.adjusted(-i, -i + (sheet ? 0 : 4), i, i + 4), radius + i, radius + i);
        p.fillPath(path, Theme::translucent(Brand::shadow, 6));
    }
}

void OverlayHost::mousePressEvent(QMouseEvent* e)
{
    if (m_window && !m_panel->geometry().contains(e->position().toPoint())) {
        if (m_options.closeOnBackdrop)
            reject();
        e->accept();
        return;
    }
    QDialog::mousePressEvent(e);
}

void OverlayHost::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    place();
    raise();
    // A notice already shown stays above the panel, clear of its footer.
    if (m_window)
        tellWindow();
    // Focus moves into the panel as it opens, where typing at once lands: to
    // the figure it is there for, else its first field, its text selected,
    // so what is typed replaces what is shown and Enter acts on it; a panel
    // without a field, to its default action (KeyboardNav::openingStop).
    // Never its ✕: keys typed there would go nowhere. A focus its code put
    // inside before it showed stays, and the window shown again leaves the
    // focus as the clerk left it.
    QWidget* f = focusWidget();
    const bool inside = f && isAncestorOf(f);
    if (!e->spontaneous()) {
        QWidget* figure = KeyboardNav::figureIn(this);
        if (figure || !inside)
            KeyboardNav::focusToType(figure ? figure : KeyboardNav::openingStop(this));
    } else if (!inside) {
        if (QWidget* to = KeyboardNav::openingStop(this))
            to->setFocus(Qt::OtherFocusReason);
    }
    if (!focusWidget() || !isAncestorOf(focusWidget()))
        setFocus(Qt::OtherFocusReason);
    // Keys typed on at once wait for what it loads (a pick-list's rows).
    if (!e->spontaneous())
        KeyboardNav::holdTypedKeys(this);
}

bool OverlayHost::focusNextPrevChild(bool next)
{
    if (!m_window)
        return QDialog::focusNextPrevChild(next);
    // Tab cycles through the panel alone, never to the screen beneath.
    QList<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    if (chain.isEmpty())
        return false;
    const int at = chain.indexOf(QApplication::focusWidget());
    const int n = int(chain.size());
    const int to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

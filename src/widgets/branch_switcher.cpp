/*
 * Shows a card over the whole window from which the user picks the active branch. Opening it puts
 * up a spinner and asks for the branch list; when the rows arrive they replace the spinner, and
 * the card is sized again. A tap on a row goes through choose(), which dismisses the chooser and
 * then calls the caller's handler, while Escape or a press outside the card dismisses without
 * calling it. The chooser is a child of the window, follows its size through an event filter and
 * deletes itself once dismissed.
 */
#include "widgets/branch_switcher.h"

#include "platform/cloud_client.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "widgets/breakpoints.h"
#include "widgets/spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

Tappable::Tappable(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

// Qt sends the release to the widget that took the press, even when the pointer has moved off it,
// so the position test lets a user cancel by dragging away. The callback runs last because it may
// dismiss the widget's owner.
void Tappable::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
        m_onTap();
}

namespace {
// One tappable row of the chooser: icon, title, optional subtitle, tick.
class ChoiceRow : public Tappable {
public:
    ChoiceRow(const QString& icon, const QString& title, const QString& subtitle, bool ticked,
              std::function<void()> onTap, QWidget* parent)
        : Tappable(std::move(onTap), parent)
    {
        setObjectName(QStringLiteral("branchRow"));
        // A plain QWidget subclass paints a style sheet background only with this attribute. The
        // #branchRow selector keeps the hover colour off the labels inside.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#branchRow { background: transparent; border-radius: 8px; }"
                                     "#branchRow:hover { background: %1; }")
                          .arg(Theme::rgba(Theme::withAlpha(Brand::green, 0.08))));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(16);
        auto* leading = new QLabel(this);
        leading->setPixmap(Icons::pixmap(icon, Brand::green, 24));
        row->addWidget(leading);
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        auto* t = new QLabel(title, this);
        t->setObjectName(QStringLiteral("branchTitle"));
        t->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(Theme::rgba(Theme::textColor())));
        col->addWidget(t);
        if (!subtitle.isEmpty()) {
            auto* s = new QLabel(subtitle, this);
            s->setObjectName(QStringLiteral("branchSubtitle"));
            s->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(Theme::rgba(Theme::mutedText())));
            col->addWidget(s);
        }
        // The stretch gives the text column all spare width, which pushes the tick to the right
        // edge.
        row->addLayout(col, 1);
        if (ticked) {
            auto* tick = new QLabel(this);
            tick->setObjectName(QStringLiteral("activeTick"));
            tick->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), Brand::amber, 22));
            row->addWidget(tick);
        }
        setMinimumHeight(subtitle.isEmpty() ? 56 : 64);
    }
};

// The chooser's card: rounded all round as a dialog, at the top as a sheet.
class Panel : public QWidget {
public:
    Panel(bool dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("branchSwitcherPanel"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_dialog ? Theme::card() : Theme::background());
        const QRectF r = rect();
        const qreal radius = m_dialog ? 16 : 20;
        QPainterPath path;
        if (m_dialog) {
            path.addRoundedRect(r, radius, radius);
        } else {
            // The path runs 20 past the bottom so that the lower rounded corners are clipped away.
            // For a sheet 300 high the path is 320 high, its lower curves begin at 300, and the
            // visible bottom edge stays square.
            path.addRoundedRect(r.adjusted(0, 0, 0, radius), radius, radius);
        }
        p.drawPath(path);
    }

private:
    bool m_dialog;
};
} // namespace

// Returns null when there is no anchor. Otherwise the window owns the chooser, which deletes
// itself after dismissal, so a caller should not keep the raw pointer beyond that. Focus is taken
// here because Escape is handled in keyPressEvent().
BranchSwitcher* BranchSwitcher::open(QWidget* anchor, qint64 activeBranchId, ChooseHandler onChosen)
{
    QWidget* window = anchor ? anchor->window() : nullptr;
    if (!window)
        return nullptr;
    auto* s = new BranchSwitcher(window, activeBranchId, std::move(onChosen));
    s->show();
    s->raise();
    s->setFocus();
    return s;
}

// The form is chosen once from the window's width: 849 gives a sheet and 850 a dialog. A later
// resize moves and resizes the card but does not switch between the two.
BranchSwitcher::BranchSwitcher(QWidget* window, qint64 activeBranchId, ChooseHandler onChosen)
    : QWidget(window), m_activeId(activeBranchId), m_onChosen(std::move(onChosen)),
      m_dialog(Breakpoints::hasSidebar(window->width()))
{
    setObjectName(QStringLiteral("branchSwitcher"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#branchSwitcher { background: %1; }").arg(Theme::rgba(Brand::scrim)));
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new Panel(m_dialog, this);
    auto* lay = new QVBoxLayout(m_panel);
    lay->setContentsMargins(0, m_dialog ? 8 : 12, 0, 0);
    lay->setSpacing(0);
    // A child widget is not resized with its parent unless a layout does it, so the window's
    // resize events are watched instead.
    window->installEventFilter(this);
    buildContent();
    place();
}

// Needs m_panel and its layout to exist already. The spinner's fixed height gives the card a
// definite size while the rows are awaited.
void BranchSwitcher::buildContent()
{
    delete m_content;
    m_loading = true;
    m_content = centredSpinner(m_panel);
    m_content->setFixedHeight(200);
    m_panel->layout()->addWidget(m_content);
    place();
    CloudClient::fetchBranches(this, [this](const QVariantList& rows) { showBranches(rows); });
}

// Deleting the old content also removes it from the panel's layout, so the list simply takes its
// place. With no rows the list still offers the head office.
void BranchSwitcher::showBranches(const QVariantList& rows)
{
    delete m_content;
    m_loading = false;
    m_content = new QWidget(m_panel);
    m_content->setObjectName(QStringLiteral("branchList"));
    auto* col = new QVBoxLayout(m_content);
    col->setContentsMargins(8, 8, 8, 0);
    col->setSpacing(0);

    auto* caption = new QLabel(QStringLiteral("Switch Active Branch"), m_content);
    caption->setObjectName(QStringLiteral("switchActiveBranch"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: %1; padding: 8px;")
                               .arg(Theme::rgba(Theme::isDark() ? QColor(Qt::white) : Brand::text)));
    col->addWidget(caption);
    auto* line = new QWidget(m_content);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::rgba(Theme::divider())));
    col->addWidget(line);

    // Id 0 stands for all branches, so an active id of 0 ticks this row. The handler receives a
    // shorter name than the one displayed.
    col->addWidget(new ChoiceRow(QStringLiteral("account_balance"), QStringLiteral("All Branches (Head Office)"), {},
                                 m_activeId == 0,
                                 [this] { choose(0, QStringLiteral("All Branches (HO)")); }, m_content));
    for (const QVariant& v : rows) {
        const QVariantMap row = v.toMap();
        const qint64 id = CloudClient::branchId(row.value(QStringLiteral("id")));
        const QString name = row.value(QStringLiteral("name")).toString();
        // A row without a branch_code key gets no subtitle, and with it the lower minimum height
        // of 56 instead of 64.
        const QString subtitle = row.contains(QStringLiteral("branch_code"))
                                     ? QStringLiteral("Code: ") + row.value(QStringLiteral("branch_code")).toString()
                                     : QString();
        // The id and name are captured by value because the loop's variables are gone by the time
        // the row is tapped.
        auto* r = new ChoiceRow(QStringLiteral("store"), name, subtitle, id == m_activeId,
                                [this, id, name] { choose(id, name); }, m_content);
        r->setProperty("branchId", id);
        col->addWidget(r);
    }
    col->addSpacing(16);
    m_panel->layout()->addWidget(m_content);
    place();
}

// The handler is copied and the chooser hidden before the call, so the handler can open another
// screen without this one on top. Since dismiss() only schedules deletion, the row that owns the
// name is still there during the call.
void BranchSwitcher::choose(qint64 id, const QString& name)
{
    ChooseHandler handler = m_onChosen;
    dismiss();
    if (handler)
        handler(id, name);
}

void BranchSwitcher::dismiss()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    // Deletion is deferred because this is often reached from inside a mouse or key event of the
    // chooser or one of its rows, which must finish first.
    deleteLater();
}

// The height is the content's plus the panel margins, limited by the window. In a 1000 by 700
// window, 300 of content gives a dialog of 400 by 308 at (300, 196). In a 400 by 600 window, 700
// of content would need 712, so the sheet stops at 540 and starts at 60. Taking the larger of hint
// and minimum height makes the spinner's fixed 200 count.
void BranchSwitcher::place()
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    setGeometry(window->rect());
    const QMargins m = m_panel->layout()->contentsMargins();
    const int h = (m_content ? qMax(m_content->sizeHint().height(), m_content->minimumHeight()) : 0) + m.top() + m.bottom();
    if (m_dialog) {
        const int w = qMin(400, width() - 48);
        const int ph = qMin(h, height() - 48);
        m_panel->setGeometry((width() - w) / 2, (height() - ph) / 2, w, ph);
    } else {
        const int ph = qMin(h, height() * 9 / 10);
        m_panel->setGeometry(0, height() - ph, width(), ph);
    }
}

// The event is only observed; passing it to the base class lets the window go on to handle its own
// resize.
bool BranchSwitcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

// Presses on a row also arrive here, because Tappable leaves them unhandled and Qt passes them up
// to the parents; the geometry test keeps those from dismissing.
void BranchSwitcher::mousePressEvent(QMouseEvent* e)
{
    // A tap outside the card dismisses the chooser.
    if (!m_panel->geometry().contains(e->position().toPoint()))
        dismiss();
}

void BranchSwitcher::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        dismiss();
    else
        QWidget::keyPressEvent(e);
}

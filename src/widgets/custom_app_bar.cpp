/*
 * Draws a gradient bar and places a leading button, a title block and an optional action widget on
 * it by hand, without a layout. What the leading button does is worked out by leadingKind() from
 * the back flag, the drawer opener and the bar's position in a navigator. updateLeading() turns
 * that answer into icon, tooltip and visibility and then calls placeChildren(), since a hidden
 * button frees room for the title. Showing the bar repeats the whole update, while a resize
 * repeats only the placement.
 */
#include "widgets/custom_app_bar.h"

#include "ui/held_keys.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kBarHeight = 56;
constexpr int kLeadingSize = 40;
constexpr int kEdge = 8;
constexpr int kAppBarGap = 16;

QLabel* makeLabel(const QString& text, const char* name, int px, int weight, double spacing, const QString& color,
                  QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    // The style string below carries no letter spacing, so this font setting is what supplies it.
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(f);
    // The application style sheet sets a font size on every widget, so the
    // size and weight are repeated here to win over it.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: %2px; font-weight: %3;")
                             .arg(color)
                             .arg(px)
                             .arg(weight));
    return label;
}
} // namespace

CustomAppBar::CustomAppBar(const QString& title, const QString& subtitle, bool showBackButton, QWidget* action,
                           QWidget* parent)
    : QWidget(parent), m_title(title), m_subtitle(subtitle), m_showBackButton(showBackButton), m_action(action)
{
    setObjectName(QStringLiteral("customAppBar"));
    setFixedHeight(kBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_leading = new QToolButton(this);
    m_leading->setObjectName(QStringLiteral("leadingButton"));
    // The back arrow leaves a saving form once its save has ended; the menu opens the drawer's ways out.
    HeldKeys::setWayOut(m_leading);
    m_leading->setAutoRaise(true);
    m_leading->setIconSize(QSize(22, 22));
    m_leading->setFixedSize(kLeadingSize, kLeadingSize);
    m_leading->setCursor(Qt::PointingHandCursor);
    m_leading->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 20px; }"
                                            "QToolButton:hover { background: %1; }")
                                 .arg(Theme::rgba(Theme::translucent(Qt::white, 40))));
    // The kind is asked for at each click rather than stored, so a drawer opener set later, or a
    // move into a navigator, needs no new connection.
    connect(m_leading, &QToolButton::clicked, this, [this] {
        if (leadingKind() == QLatin1String("menu")) {
            if (m_openDrawer)
                m_openDrawer();
        } else if (auto* nav = Navigator::of(this)) {
            // A changed form asks before the arrow leaves it.
            nav->popAsking();
        }
    });

    m_titleBlock = new QWidget(this);
    m_titleBlock->setObjectName(QStringLiteral("appBarTitleBlock"));
    auto* col = new QVBoxLayout(m_titleBlock);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!subtitle.isEmpty()) {
        auto* sub = makeLabel(subtitle.toUpper(), "appBarSubtitle", 10, 700, 1.5,
                              Theme::rgba(Theme::withAlpha(Qt::white, 0.70)), m_titleBlock);
        col->addWidget(sub);
    }
    auto* heading = makeLabel(title, "appBarTitle", 18, 800, -0.5, QStringLiteral("white"), m_titleBlock);
    col->addWidget(heading);

    if (m_action) {
        // The bar takes ownership of the action here. Changing a widget's parent hides it, so it
        // has to be shown again.
        m_action->setParent(this);
        m_action->show();
    }
    // Comes last because it places the button, the title block and the action, which must all be
    // set up by then.
    updateLeading();
}

void CustomAppBar::setDrawerOpener(std::function<void()> open)
{
    m_openDrawer = std::move(open);
    updateLeading();
}

// The order sets the priority: an explicit back button wins over the drawer, and the drawer over
// the automatic arrow. An opener set on a bar built with the back flag is therefore kept but not
// reachable from the button.
QString CustomAppBar::leadingKind() const
{
    if (m_showBackButton)
        return QStringLiteral("back");
    if (m_openDrawer)
        return QStringLiteral("menu");
    // Automatic back button when this screen can be closed: it is not the
    // bottom entry of its navigator.
    const Navigator* nav = Navigator::of(this);
    if (nav) {
        // The bar usually sits somewhere inside a screen, so the walk goes up until it meets a
        // widget the navigator knows as an entry. Index 0 gives no button, and 1 or more gives the
        // arrow. If no ancestor is an entry, the result is "none".
        for (const QWidget* w = this; w; w = w->parentWidget()) {
            const int index = nav->indexOf(const_cast<QWidget*>(w));
            if (index >= 0)
                return index > 0 ? QStringLiteral("back") : QStringLiteral("none");
        }
    }
    return QStringLiteral("none");
}

void CustomAppBar::updateLeading()
{
    const QString kind = leadingKind();
    const bool menu = kind == QLatin1String("menu");
    m_leading->setVisible(kind != QLatin1String("none"));
    m_leading->setIcon(Icons::icon(menu ? QStringLiteral("menu") : QStringLiteral("arrow_back_ios_new"), Qt::white,
                                   menu ? 24 : 20));
    m_leading->setToolTip(menu ? QStringLiteral("Open navigation menu") : QStringLiteral("Back"));
    placeChildren();
}

void CustomAppBar::placeChildren()
{
    const int w = width();
    // isHidden() reports the button's own setting, whereas isVisible() would be false for as long
    // as the bar itself is not shown.
    const bool hasLeading = !m_leading->isHidden();
    m_leading->move(kEdge, (kBarHeight - kLeadingSize) / 2);

    int right = w - 12;
    if (m_action) {
        // The action may take at most half of the bar, which leaves space for the title however
        // large its size hint is.
        const QSize s = m_action->sizeHint().boundedTo(QSize(w / 2, kBarHeight));
        m_action->setGeometry(right - s.width(), (kBarHeight - s.height()) / 2, s.width(), s.height());
        right -= s.width() + 8;
    }
    // With the button the title starts at 8 + 40 + 8 = 56, without it at 16.
    const int left = hasLeading ? kEdge + kLeadingSize + 8 : kAppBarGap;
    const QSize t = m_titleBlock->sizeHint();
    const int avail = qMax(0, right - left);
    // In a bar 400 wide with a button and no action, the title has 388 - 56 = 332 to use; a longer
    // one is cut to that. A bar too narrow for both gives zero, not a negative width.
    const int tw = qMin(t.width(), avail);
    int x = left;
    if (m_subtitle.isEmpty()) {
        // Centred in the whole bar, pushed aside only where the controls need the room.
        x = qBound(left, (w - tw) / 2, qMax(left, right - tw));
    }
    m_titleBlock->setGeometry(x, (kBarHeight - t.height()) / 2, tw, t.height());
}

// The bar may be built before it has its final parent, when the navigator cannot yet be found, so
// the leading button is worked out again on showing.
void CustomAppBar::showEvent(QShowEvent*)
{
    updateLeading();
}

void CustomAppBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeChildren();
}

void CustomAppBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, Brand::greenDark);
    g.setColorAt(1, Brand::green);
    p.fillRect(rect(), g);
}

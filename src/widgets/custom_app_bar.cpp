#include "widgets/custom_app_bar.h"

#include "app/navigator.h"
#include "app/theme.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

CustomAppBar::CustomAppBar(const QString& title, const QString& subtitle, bool showBackButton, QWidget* action,
                           QWidget* parent)
    : QWidget(parent), m_title(title), m_subtitle(subtitle), m_showBackButton(showBackButton), m_action(action)
{
    setObjectName(QStringLiteral("customAppBar"));
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(8);

    m_leading = new QToolButton(this);
    m_leading->setObjectName(QStringLiteral("leadingButton"));
    m_leading->setAutoRaise(true);
    m_leading->setIconSize(QSize(22, 22));
    m_leading->setFixedSize(40, 40);
    m_leading->setCursor(Qt::PointingHandCursor);
    m_leading->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 20px; }"
                                            "QToolButton:hover { background: rgba(255,255,255,40); }"));
    connect(m_leading, &QToolButton::clicked, this, [this] {
        if (leadingKind() == QLatin1String("menu")) {
            if (m_openDrawer)
                m_openDrawer();
        } else if (auto* nav = Navigator::of(this)) {
            nav->pop();
        }
    });
    row->addWidget(m_leading);

    auto* titleBlock = new QWidget(this);
    auto* col = new QVBoxLayout(titleBlock);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle.toUpper(), titleBlock);
        sub->setObjectName(QStringLiteral("appBarSubtitle"));
        sub->setStyleSheet(QStringLiteral("color: rgba(255,255,255,178); font-size: 10px; font-weight: 700; "
                                          "letter-spacing: 1.5px; background: transparent;"));
        col->addWidget(sub);
    }
    auto* heading = new QLabel(title, titleBlock);
    heading->setObjectName(QStringLiteral("appBarTitle"));
    heading->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 800; letter-spacing: -0.5px; "
                                          "background: transparent;"));
    col->addWidget(heading);

    m_leftSpacer = new QWidget(this);
    m_leftSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (subtitle.isEmpty()) {
        // Centred title: equal stretch on both sides.
        row->addStretch(1);
        row->addWidget(titleBlock);
        row->addStretch(1);
        m_leftSpacer->hide();
    } else {
        row->addWidget(titleBlock);
        row->addStretch(1);
        m_leftSpacer->hide();
    }
    if (m_action) {
        m_action->setParent(this);
        row->addWidget(m_action);
    } else if (subtitle.isEmpty()) {
        // Balance the leading control so the title stays centred.
        auto* pad = new QWidget(this);
        pad->setFixedWidth(40);
        row->addWidget(pad);
    }
    updateLeading();
}

void CustomAppBar::setDrawerOpener(std::function<void()> open)
{
    m_openDrawer = std::move(open);
    updateLeading();
}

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
        for (QWidget* screen = parentWidget(); screen; screen = screen->parentWidget()) {
            if (screen->parentWidget() == nav || (nav->indexOf(screen) >= 0))
                return nav->indexOf(screen) > 0 ? QStringLiteral("back") : QStringLiteral("none");
        }
    }
    return QStringLiteral("none");
}

void CustomAppBar::updateLeading()
{
    const QString kind = leadingKind();
    m_leading->setVisible(kind != QLatin1String("none"));
    m_leading->setIcon(Icons::icon(kind == QLatin1String("menu") ? QStringLiteral("menu")
                                                                  : QStringLiteral("arrow_back_ios_new"),
                                   Qt::white, kind == QLatin1String("menu") ? 24 : 20));
    m_leading->setToolTip(kind == QLatin1String("menu") ? QStringLiteral("Open navigation menu") : QStringLiteral("Back"));
}

void CustomAppBar::showEvent(QShowEvent*)
{
    updateLeading();
}

void CustomAppBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, Brand::greenDark);
    g.setColorAt(1, Brand::green);
    p.fillRect(rect(), g);
}

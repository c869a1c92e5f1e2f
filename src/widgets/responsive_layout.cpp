#include "widgets/responsive_layout.h"

#include "app/theme.h"
#include "widgets/app_drawer.h"
#include "widgets/breakpoints.h"
#include "widgets/custom_app_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

ResponsiveLayout::ResponsiveLayout(QWidget* body, const QString& currentRoute, CustomAppBar* appBar,
                                   QWidget* floatingActionButton, QWidget* parent)
    : QWidget(parent), m_body(body), m_currentRoute(currentRoute), m_appBar(appBar), m_fab(floatingActionButton)
{
    setObjectName(QStringLiteral("responsiveLayout"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#responsiveLayout { background: %1; }").arg(Theme::rgba(Theme::background())));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_appBar->setParent(this);
    col->addWidget(m_appBar);
    m_row = new QWidget(this);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_body->setParent(m_row);
    row->addWidget(m_body, 1);
    col->addWidget(m_row, 1);
    if (m_fab) {
        m_fab->setParent(this);
        m_fab->raise();
    }
    arrange(width() > 0 ? width() : 1280);
}

void ResponsiveLayout::arrange(int width)
{
    const int mode = Breakpoints::hasSidebar(width) ? 1 : 0;
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Every switch builds a new drawer for the new form.
    delete m_sidebarBox;
    m_sidebarBox = nullptr;
    delete m_overlay;
    delete m_scrim;
    m_scrim = nullptr;
    auto* row = static_cast<QHBoxLayout*>(m_row->layout());
    if (mode == 1) {
        m_sidebarBox = new QWidget(m_row);
        m_sidebarBox->setObjectName(QStringLiteral("sidebarBox"));
        m_sidebarBox->setFixedWidth(Breakpoints::sidebarWidth);
        m_sidebarBox->setAttribute(Qt::WA_StyledBackground);
        m_sidebarBox->setStyleSheet(QStringLiteral("#sidebarBox { border-right: 1px solid %1; }")
                                        .arg(Theme::rgba(Theme::withAlpha(Theme::textColor(), 0.05))));
        auto* lay = new QVBoxLayout(m_sidebarBox);
        lay->setContentsMargins(0, 0, 1, 0);
        m_sidebar = new AppDrawer(m_currentRoute, m_sidebarBox);
        lay->addWidget(m_sidebar);
        row->insertWidget(0, m_sidebarBox);
        m_appBar->setDrawerOpener({});
    } else {
        m_sidebar = nullptr;
        m_scrim = new QWidget(this);
        m_scrim->setObjectName(QStringLiteral("drawerScrim"));
        m_scrim->setAttribute(Qt::WA_StyledBackground);
        m_scrim->setStyleSheet(QStringLiteral("#drawerScrim { background: rgba(0,0,0,120); }"));
        m_scrim->hide();
        m_scrim->installEventFilter(this);
        m_overlay = new AppDrawer(m_currentRoute, this);
        m_overlay->hide();
        connect(m_overlay, &AppDrawer::itemChosen, this, &ResponsiveLayout::closeDrawer);
        m_appBar->setDrawerOpener([this] { openDrawer(); });
    }
    placeFloating();
}

bool ResponsiveLayout::isDrawerOpen() const
{
    return m_overlay && m_overlay->isVisible();
}

void ResponsiveLayout::openDrawer()
{
    if (!m_overlay)
        return;
    m_scrim->setGeometry(rect());
    m_scrim->show();
    m_scrim->raise();
    m_overlay->setGeometry(0, 0, qMin(304, width() - 56), height());
    m_overlay->show();
    m_overlay->raise();
}

void ResponsiveLayout::closeDrawer()
{
    if (m_overlay)
        m_overlay->hide();
    if (m_scrim)
        m_scrim->hide();
}

void ResponsiveLayout::mousePressEvent(QMouseEvent* e)
{
    if (isDrawerOpen() && !m_overlay->geometry().contains(e->position().toPoint()))
        closeDrawer();
    else if (!isDrawerOpen() && m_overlay && e->position().x() < 20) // edge swipe
        openDrawer();
    QWidget::mousePressEvent(e);
}

void ResponsiveLayout::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    arrange(width());
    if (isDrawerOpen())
        openDrawer();
    placeFloating();
}

void ResponsiveLayout::placeFloating()
{
    if (!m_fab)
        return;
    m_fab->adjustSize();
    const QSize s = m_fab->sizeHint();
    m_fab->setGeometry(width() - s.width() - 16, height() - s.height() - 16, s.width(), s.height());
    m_fab->raise();
}

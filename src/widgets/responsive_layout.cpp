#include "widgets/responsive_layout.h"

#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/app_drawer.h"
#include "widgets/breakpoints.h"
#include "widgets/custom_app_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ResponsiveLayout::ResponsiveLayout(QWidget* body, const QString& currentRoute, CustomAppBar* appBar,
                                   QWidget* floatingActionButton, QWidget* parent)
    : QWidget(parent), m_body(body), m_currentRoute(currentRoute), m_appBar(appBar), m_fab(floatingActionButton)
{
    setObjectName(QStringLiteral("responsiveLayout"));
    // No fill of its own: the navigator or the window behind it paints the
    // same background, and a sheet here would be matched for every widget
    // of the page.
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
        // The button rises above a notice at the foot of the window.
        connect(&NoticeBoard::instance(), &NoticeBoard::changed, this, [this](QWidget* w) {
            if (w == window())
                placeFloating();
        });
    }
    // Until the frame is laid out, the window's width is the best guess of
    // the width it will get; building for it spares a second drawer.
    const Navigator* root = Navigator::root();
    arrange(root && root->width() > 0 ? root->width() : 1280);
}

AppDrawer* ResponsiveLayout::sidebar() const
{
    return m_sidebarBox ? m_sidebarBox->drawer() : nullptr;
}

AppDrawer* ResponsiveLayout::overlayDrawer() const
{
    return m_overlay ? m_overlay->drawer() : nullptr;
}

void ResponsiveLayout::arrange(int width)
{
    const int mode = Breakpoints::hasSidebar(width) ? 1 : 0;
    if (mode == m_mode)
        return;
    m_mode = mode;
    delete m_sidebarBox;
    m_sidebarBox = nullptr;
    delete m_overlay;
    m_overlay = nullptr;
    auto* row = static_cast<QHBoxLayout*>(m_row->layout());
    if (mode == 1) {
        m_sidebarBox = new SidebarBox(m_currentRoute, Theme::withAlpha(Theme::divider(), 0.05), m_row);
        row->insertWidget(0, m_sidebarBox);
        m_appBar->setDrawerOpener({});
    } else {
        m_overlay = new DrawerOverlay(m_currentRoute, this, m_appBar->height());
        m_appBar->setDrawerOpener([this] { openDrawer(); });
    }
    placeFloating();
}

bool ResponsiveLayout::isDrawerOpen() const
{
    return m_overlay && m_overlay->isOpen();
}

void ResponsiveLayout::openDrawer()
{
    if (m_overlay)
        m_overlay->open();
}

void ResponsiveLayout::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    arrange(width());
    placeFloating();
}

void ResponsiveLayout::placeFloating()
{
    if (!m_fab)
        return;
    m_fab->adjustSize();
    // A button of fixed size (the round "+") keeps it.
    const QSize s = m_fab->sizeHint().boundedTo(m_fab->maximumSize()).expandedTo(m_fab->minimumSize());
    QRect at(width() - s.width() - 16, height() - 16 - s.height(), s.width(), s.height());
    // Above a notice that would cover it (one risen over a dialog does not).
    if (const auto notice = Notice::shownGeometry(window()); notice) {
        const QRect shown(mapFrom(window(), notice->topLeft()), notice->size());
        if (shown.intersects(at))
            at.moveBottom(shown.top() - 13);
    }
    m_fab->setGeometry(at);
    // Under an open overlay drawer, above everything else.
    if (!isDrawerOpen())
        m_fab->raise();
}

#pragma once

#include <QWidget>

#include "widgets/app_drawer.h"
class CustomAppBar;
class DrawerOverlay;

// The page frame of registers, reports and most forms: title bar on top,
// content below, an optional floating button, and the drawer as a 260-wide
// sidebar (850 or wider) or as an overlay opened from the title bar's menu
// button or by a swipe from the left edge. In the root window the sidebar
// shows the window's one drawer; every switch to the overlay builds a new one.
class ResponsiveLayout : public QWidget {
    Q_OBJECT
public:
    ResponsiveLayout(QWidget* body, const QString& currentRoute, CustomAppBar* appBar,
                     QWidget* floatingActionButton = nullptr, QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    CustomAppBar* appBar() const { return m_appBar; }
    QString currentRoute() const { return m_currentRoute; }
    QWidget* floatingActionButton() const { return m_fab; }

    bool hasSidebar() const { return m_sidebarBox != nullptr; }
    // The drawer shown in the sidebar; null without a sidebar or while the
    // page is not shown.
    AppDrawer* sidebar() const;
    AppDrawer* overlayDrawer() const;
    bool isDrawerOpen() const;
    void openDrawer();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void arrange(int width);
    void placeFloating();

    QWidget* m_body;
    QString m_currentRoute;
    CustomAppBar* m_appBar;
    QWidget* m_fab;
    QWidget* m_row;
    SidebarBox* m_sidebarBox = nullptr;
    DrawerOverlay* m_overlay = nullptr;
    int m_mode = -1; // 1 sidebar, 0 overlay
};

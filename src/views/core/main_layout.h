#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "widgets/app_drawer.h"
#include "widgets/custom_app_bar.h"

#include <functional>

class DrawerOverlay;
#include <QMenuBar>
#include <QScrollArea>
class QToolButton;
class QPushButton;

// The shell's state: which mobile page is shown and whether the desktop shell
// shows the menu bar or the sidebar. Free of widgets.
class MainLayoutState {
public:
    struct Page {
        QString label;                   // bottom-bar label
        QString icon;                    // Material icon ligature name
        std::function<QWidget*()> make;  // a new page; only the chosen one exists
    };

    int selectedIndex = 0;
    bool isTopMenuMode = false;

    // The mobile shell's four pages, in bottom-bar order.
    static const QList<Page>& pages();
    // Reads is_top_menu_mode; absent or not a flag keeps the current value.
    void loadLayoutPreference();
    // Flips the mode and stores the new value; false when the store failed
    // (the new mode stays on screen all the same).
    bool toggleLayoutMode();
};

// The shell a signed-in user works in: at 900 or wider a header with the
// layout switch, then the menu bar or the 260-wide sidebar, and the
// dashboard; narrower, a title bar, an overlay drawer and a four-page
// bottom bar.
class MainLayout : public QWidget {
    Q_OBJECT
public:
    explicit MainLayout(QWidget* parent = nullptr);

    const MainLayoutState& state() const { return m_state; }
    bool isDesktopShell() const { return m_desktop; }
    // The mode's name in the header ("Top Menu" or "Sidebar").
    QString modeName() const;
    void toggleLayoutMode();
    // Shows the mobile page at `index`; choosing the shown page changes nothing.
    void selectPage(int index);

    // Parts of the shell as now built (null when the current shell has none).
    QMenuBar* menuBar() const { return m_menuBar; }
    QScrollArea* menuScroll() const { return m_menuScroll; }
    // The drawer in the sidebar now; null without one or while a screen
    // above has the window's drawer.
    AppDrawer* sidebar() const { return m_sidebarBox ? m_sidebarBox->drawer() : nullptr; }
    AppDrawer* overlayDrawer() const;
    bool isDrawerOpen() const;
    void openDrawer();
    QWidget* content() const { return m_content; }
    CustomAppBar* appBar() const { return m_appBar; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
    void buildDesktop();
    void buildMobile();
    QWidget* buildHeader();
    QWidget* buildDesktopTopMenuBar();
    QWidget* buildBottomBar(bool dark);
    void nav(QWidget* screen);
    void clear();
    // The menu strip's looks, from roomy to tight: the roomiest whose
    // captions all fit the shell's width is shown.
    static constexpr int kMenuLooks = 3;
    void applyMenuLook(int look);
    void fitMenuBar();

    MainLayoutState m_state;
    bool m_desktop = false;
    QWidget* m_root = nullptr;
    QPointer<QMenuBar> m_menuBar;
    QPointer<QScrollArea> m_menuScroll;
    QList<int> m_menuLookWidths;
    int m_menuLook = -1;
    QPointer<SidebarBox> m_sidebarBox;
    QPointer<QWidget> m_content;
    QPointer<CustomAppBar> m_appBar;
    DrawerOverlay* m_overlay = nullptr;
};

#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class Navigator;
class QLabel;
class QScrollArea;

// What the drawer shows about the signed-in user and the active branch,
// read from the preferences when the drawer is made.
struct AppDrawerState {
    QString userName = QStringLiteral("Admin User");
    QString userRole = QStringLiteral("Administrator");
    std::optional<QString> profilePic;
    QString activeBranchName = QStringLiteral("All Branches (HO)");
    qint64 activeBranchId = 0;
    bool isSwitchingBranch = false;

    // Fills the fields from the preference store; an absent or unreadable
    // key keeps the field's value.
    void fetchProfileData();

    // A picture value is usable when present, not blank and not "null".
    static bool isUsablePicture(const std::optional<QString>& pic);
    // Full addresses are used as they stand; anything else is joined to the
    // cloud base address.
    static QUrl pictureAddress(const QString& pic);
};

// The navigation drawer: profile header, branch chip, "Dashboard" and the ten
// sections of the screen catalogue, and "Secure Logout". Used as the
// 260-wide sidebar or as the overlay drawer of a page.
class AppDrawer : public QWidget {
    Q_OBJECT
public:
    explicit AppDrawer(const QString& currentRoute, QWidget* parent = nullptr);
    QString currentRoute() const { return m_currentRoute; }
    const AppDrawerState& state() const { return m_state; }

    // Moves the highlight to the row of `route` (no row when it names none).
    void setCurrentRoute(const QString& route);
    // True while the drawer shows who is signed in, the branch and the theme
    // as they stand now, and the menu rows that user may see.
    bool isCurrent() const;
    // How far the menu is scrolled down.
    int menuScroll() const;
    void setMenuScroll(int value);
    // Scrolls the menu just enough that the highlighted row is in view.
    void showHighlightedRow();

    // The title of the highlighted row; empty when currentRoute names none.
    QString highlightedTitle() const;
    // The menu rows' titles, top to bottom.
    QStringList menuTitles() const;
    // The address the profile picture is loaded from (empty when none is usable).
    QUrl pictureUrl() const { return m_pictureUrl; }
    // True once a picture has been loaded and is shown.
    bool showsPicture() const;

    // Opens what a title stands for: "Dashboard" a fresh shell alone on the
    // stack, a catalogue title its screen, anything else the placeholder page.
    void nav(const QString& title);
    void logout();
    void showBranchSwitcher();
    // Tells the cloud service about the chosen branch, stores it and restarts
    // the shell; on failure a red notice and the drawer is usable again.
    void changeBranch(qint64 id, const QString& name);

signals:
    // The drawer chose a destination; an overlay closes itself on this.
    void itemChosen();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    class ProfileAvatar;
    QWidget* buildHeader(bool dark);
    QWidget* buildSection(const QString& caption, const QList<QPair<QString, QString>>& items, bool dark);
    QWidget* buildMenuItem(const QString& title, const QString& icon, bool dark);
    static QString menuStyleSheet(bool dark);
    static QColor rowIconColor(bool selected, bool dark);
    QWidget* buildLogoutButton(bool dark);
    void setSwitchingBranch(bool on);
    void loadPicture();
    static void signOut(Navigator* navigator);

    QString m_currentRoute;
    AppDrawerState m_state;
    bool m_dark = false;
    bool m_administrator = false;
    QUrl m_pictureUrl;
    ProfileAvatar* m_avatar = nullptr;
    QScrollArea* m_menu = nullptr;
    QWidget* m_busy = nullptr;
};

class SidebarBox;

// The drawer row a page marks: the catalogue title of the screen holding
// `page` (however that screen names itself); else the page's own `route`
// where it names a row (a form naming its register); else, for a screen
// opened from another one (a form, a drill-down), the row of the screen
// beneath it on the navigator. Empty when none names a row.
QString markedRow(const QWidget* page, const QString& route);

// The root window keeps one drawer and lays it over the sidebar of the page
// shown, so that opening a screen builds no drawer of its own.
namespace SharedDrawer {
// True when pages use the root window's drawer rather than build their own.
bool inUse();
// Lays the root window's drawer over `box`, highlighting `route`; builds it
// the first time, and again whenever who is signed in, the branch or the
// theme changed since. Null when `box` is not inside the root navigator.
AppDrawer* attach(SidebarBox* box, const QString& route);
// Hides the drawer when it lies over `box`.
void detach(SidebarBox* box);
// The window's drawer when it lies over `box`.
AppDrawer* attachedTo(const SidebarBox* box);
} // namespace SharedDrawer

// The 260-wide column at the left of a wide page, showing the drawer: the
// root window's, laid over it each time the box is shown, or, on a page shown
// outside the root window, one of its own inside it.
class SidebarBox : public QWidget {
    Q_OBJECT
public:
    SidebarBox(const QString& currentRoute, const QColor& border, QWidget* parent);
    ~SidebarBox() override;
    // The drawer shown in the box now; null while the page is not shown.
    AppDrawer* drawer() const;
    // The route its page gave it.
    QString route() const { return m_currentRoute; }
    // Where the page left the window's drawer scrolled, shown again when the
    // page is: each page's menu keeps its own place, as its own drawer would.
    // Negative until the page has been left once.
    int keptMenuScroll() const { return m_menuScroll; }
    void keepMenuScroll(int value) { m_menuScroll = value; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void buildOwn();

    QString m_currentRoute;
    int m_menuScroll = -1;
};

// The slide-in form of the drawer over a page: a dimming layer, a new
// AppDrawer at the left edge, and a thin strip along the left edge (below
// the title bar) that opens it on a swipe to the right.
class DrawerOverlay : public QObject {
    Q_OBJECT
public:
    DrawerOverlay(const QString& currentRoute, QWidget* host, int edgeTop = 56);
    ~DrawerOverlay() override;

    AppDrawer* drawer() const { return m_drawer; }
    // The route its page gave it.
    QString route() const { return m_route; }
    bool isOpen() const;
    void open();
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_scrim;
    QPointer<AppDrawer> m_drawer;
    QPointer<QWidget> m_edge;
    QString m_route;
    int m_edgeTop;
    int m_pressX = -1;
};

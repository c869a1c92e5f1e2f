#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>

class Navigator;

// The root view: holds the navigator, whose first screen is the splash.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(bool isLoggedIn, QWidget* parent = nullptr);
    bool isLoggedIn() const { return m_isLoggedIn; }
    Navigator* navigator() const { return m_navigator; }

    // Window options: title, and fitOn the free area of the screen under the pointer.
    static void applyWindowOptions(QWidget* window);
    // The least size on a screen whose free area is `available`, the window's
    // frame (`frame`) left out: 1024 x 768 where the area holds it; a shorter
    // or narrower area is the least itself, so no part of a page ever lies
    // past the area's edge.
    static QSize leastSizeOn(const QRect& available, const QMargins& frame = {});
    // The size the window opens at: 1280 x 720 within the area, never less than the least.
    static QSize openingSizeOn(const QRect& available, const QMargins& frame = {});
    // Gives `window` its least size, opening size and place on a screen whose
    // free area is `available`, its frame as now known taken into account.
    static void fitOn(QWidget* window, const QRect& available);
    // The same for a window whose frame is `frame`: the window with its frame
    // lies in the area, its least size included.
    static void fitOn(QWidget* window, const QRect& available, const QMargins& frame);
    // The window manager's frame around `window` as the windowing system
    // reports it: none before it is shown, and under a window manager often
    // none until a while after.
    static QMargins frameOf(const QWidget* window);
    // The top left of a window of `size` on a screen whose free area is
    // `available`: centred where it fits; where it does not, at the free
    // area's top (or left), so the title bar and back arrow stay reachable.
    static QPoint placementOn(const QSize& size, const QRect& available);
    // Signed in when the preference `token` is present, whatever its text.
    static bool readIsLoggedIn();

    // For the shown window: whenever the frame read by `readFrame` differs
    // from the one it was fitted with (the window manager frames it late), it
    // takes the least size of that frame, and a window whose frame passes the
    // free area's edge is fitted again; a move to another screen takes that
    // screen's least size.
    using FrameReader = std::function<QMargins(const QWidget*)>;
    static void keepFitted(QWidget* window, FrameReader readFrame = &MyApp::frameOf);

protected:
    // A changed form or sheet asks before the window closes; "Keep editing" keeps it open.
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_isLoggedIn;
    bool m_closeAgreed = false;
    Navigator* m_navigator;
};

#pragma once

#include <QWidget>

class Navigator;

// The root view: holds the navigator, whose first screen is the splash.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(bool isLoggedIn, QWidget* parent = nullptr);
    bool isLoggedIn() const { return m_isLoggedIn; }
    Navigator* navigator() const { return m_navigator; }

    // Window options: title, 1280 x 720 on the screen under the pointer,
    // placed by placementOn, minimum 1024 x 768.
    static void applyWindowOptions(QWidget* window);
    // The top left of a window of `size` on a screen whose free area is
    // `available`: centred where it fits; where it does not, at the free
    // area's top (or left), so the title bar and back arrow stay reachable.
    static QPoint placementOn(const QSize& size, const QRect& available);
    // Signed in when the preference `token` is present, whatever its text.
    static bool readIsLoggedIn();

protected:
    // A changed form or sheet asks before the window closes; "Keep editing" keeps it open.
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_isLoggedIn;
    bool m_closeAgreed = false;
    Navigator* m_navigator;
};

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

    // Window options: title, 1280 x 720 centred on the screen under the
    // pointer, minimum 1024 x 768.
    static void applyWindowOptions(QWidget* window);
    // Signed in when the preference `token` is present, whatever its text.
    static bool readIsLoggedIn();

private:
    bool m_isLoggedIn;
    Navigator* m_navigator;
};

#pragma once

#include <QWidget>

class QVariantAnimation;
class QGraphicsOpacityEffect;

// First screen of every run: the product card fades and grows in over
// 900 ms; 1200 ms after creation the splash is replaced (300 ms fade) by the
// main layout when signed in, else by the sign-in screen.
class SplashScreenState : public QObject {
    Q_OBJECT
public:
    explicit SplashScreenState(QObject* parent = nullptr);
    QVariantAnimation* controller; // 0 -> 1 over 900 ms
    double opacity() const;        // ease-in of the controller
    double scale() const;          // 0.94 -> 1, ease-out cubic
};

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(bool isLoggedIn, QWidget* parent = nullptr);
    bool isLoggedIn() const { return m_isLoggedIn; }
    SplashScreenState* state() const { return m_state; }
    // The product card, for tests: its size follows the scale animation.
    QWidget* card() const { return m_card; }

    static constexpr int kAnimationMs = 900;
    static constexpr int kDelayMs = 1200;
    // How long the splash stays before it moves on (kDelayMs unless a test sets it).
    static int delayMs();
    static void setDelayMs(int ms);
    static constexpr int kFadeMs = 300;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void proceed();
    void applyAnimation();
    void placeCard();

    bool m_isLoggedIn;
    SplashScreenState* m_state;
    QWidget* m_card = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
};

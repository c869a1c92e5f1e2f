/*
 * Paints a centred product card over a tinted background, then hands the window to the next
 * screen. Two clocks start in the constructor and run independently: the controller's animation,
 * whose progress applyAnimation() turns into the card's opacity and size, and a single-shot timer
 * that calls proceed(). With nobody signed in, proceed() goes to the sign-in screen at once;
 * otherwise it waits for a database read before choosing. m_opacity ties the fade to the painting:
 * paintEvent() takes the shadow's strength from it and reads a null pointer as fully shown.
 */
#include "views/core/splash_screen.h"

#include "services/admin/admin_access.h"
#include "services/async.h"
#include "services/local_db_service.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/core/login_screen.h"
#include "views/core/main_layout.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QRadialGradient>
#include <QTimer>

#include <QDebug>

#include <atomic>
#include <utility>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int kCardWidth = 420;
constexpr int kCardHeight = 360;

// Falls back to a drawn badge when the icon resource cannot be loaded, which shows as a null
// pixmap. Both forms carry the same object name.
QLabel* iconOrBadge(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("appIcon"));
    label->setAlignment(Qt::AlignCenter);
    const QPixmap icon(QStringLiteral(":/assets/images/icon.png"));
    if (!icon.isNull()) {
        label->setPixmap(icon.scaledToWidth(130, Qt::SmoothTransformation));
    } else {
        // A radius of 48 on a 96 by 96 label rounds the tinted background into a full circle.
        label->setFixedSize(96, 96);
        label->setPixmap(Icons::pixmap(QStringLiteral("account_balance_wallet"), Brand::green, 54));
        label->setStyleSheet(QStringLiteral("background: %1; border-radius: 48px;")
                                 .arg(Theme::rgba(Theme::withAlpha(Brand::green, 0.12))));
    }
    return label;
}
} // namespace

SplashScreenState::SplashScreenState(QObject* parent) : QObject(parent), controller(new QVariantAnimation(this))
{
    controller->setStartValue(0.0);
    controller->setEndValue(1.0);
    controller->setDuration(SplashScreen::kAnimationMs);
}

double SplashScreenState::opacity() const
{
    // The standard ease-in: a cubic Bezier through (0.42, 0) and (1, 1).
    static const QEasingCurve easeIn = [] {
        // The curve starts at (0, 0) by itself, and its last point has to be (1, 1) for the easing
        // to end at full opacity. It is built once because opacity() runs on every animation step.
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return easeIn.valueForProgress(controller->currentValue().toDouble());
}

double SplashScreenState::scale() const
{
    // Most of the growth comes early: halfway through, OutCubic gives 0.875, so the scale is
    // already 0.94 + 0.06 * 0.875 = 0.9925.
    return 0.94 + 0.06 * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(controller->currentValue().toDouble());
}

SplashScreen::SplashScreen(bool isLoggedIn, QWidget* parent)
    : QWidget(parent), m_isLoggedIn(isLoggedIn), m_state(new SplashScreenState(this))
{
    setObjectName(QStringLiteral("splashScreen"));
    const bool dark = Theme::isDark();

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("splashCard"));
    m_card->setStyleSheet(QStringLiteral("#splashCard { background: %1; border: 1px solid %2; border-radius: 20px; }"
                                         "QLabel { background: transparent; }")
                              .arg(Theme::rgba(Theme::surface()), Theme::rgba(Theme::border())));
    auto* col = new QVBoxLayout(m_card);
    col->setContentsMargins(32, 32, 32, 32);
    col->setSpacing(12);
    col->addWidget(iconOrBadge(m_card), 0, Qt::AlignHCenter);
    auto* name = new QLabel(QStringLiteral("Kestro ERP"), m_card);
    name->setObjectName(QStringLiteral("productName"));
    name->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: 900;"));
    col->addWidget(name, 0, Qt::AlignHCenter);
    auto* tagline = new QLabel(QStringLiteral("Enterprise Accounting & Inventory Suite"), m_card);
    tagline->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(Theme::rgba(Brand::faint)));
    col->addWidget(tagline, 0, Qt::AlignHCenter);
    col->addSpacing(12);
    auto* bar = new QProgressBar(m_card);
    bar->setObjectName(QStringLiteral("progress"));
    // Minimum and maximum both 0 make this a busy indicator, since no progress is measured.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(220, 4);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                           .arg(dark ? Theme::rgba(Theme::withAlpha(Qt::white, 0.08)) : Theme::rgba(Brand::lightBorder),
                                Theme::rgba(Brand::green)));
    col->addWidget(bar, 0, Qt::AlignHCenter);
    auto* status = new QLabel(QStringLiteral("Initializing workspace..."), m_card);
    status->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(Theme::rgba(Brand::faint)));
    col->addWidget(status, 0, Qt::AlignHCenter);

    // A child of the splash and not of the card, so it neither fades nor scales. placeCard() looks
    // it up by object name, so the name must be the same in both places.
    auto* foot = new QLabel(QStringLiteral("v1.0.0 • Desktop Edition"), this);
    foot->setObjectName(QStringLiteral("versionLabel"));
    foot->setStyleSheet(QStringLiteral("font-size: 11px; color: %1; background: transparent;").arg(Theme::rgba(Theme::translucent(Brand::faint, 178))));
    // No layout holds this label, so it must get its size here; placeCard() uses that size to
    // centre it.
    foot->adjustSize();

    // Starts at 0 so the card cannot flash up before the first animation step. The card owns the
    // effect once it is set.
    m_opacity = new QGraphicsOpacityEffect(m_card);
    m_opacity->setOpacity(0.0);
    m_card->setGraphicsEffect(m_opacity);

    connect(m_state->controller, &QVariantAnimation::valueChanged, this, [this] { applyAnimation(); });
    connect(m_state->controller, &QVariantAnimation::finished, this, [this] {
        // Drop the effect once opaque: it only costs repaints from here on.
        m_card->setGraphicsEffect(nullptr);
        // Removing the effect from the card deletes it, so the pointer has to be cleared as well;
        // applyAnimation() and paintEvent() both test it.
        m_opacity = nullptr;
    });
    m_state->controller->start();
    // The timer is parented to the splash, so a splash that has gone
    // never acts on it.
    QTimer::singleShot(delayMs(), this, &SplashScreen::proceed);
    applyAnimation();
}

namespace {
// Each splash reads this once, in its constructor, so a new value only affects splashes created
// afterwards.
std::atomic<int> g_delayMs{SplashScreen::kDelayMs};
} // namespace

int SplashScreen::delayMs()
{
    return g_delayMs.load();
}

void SplashScreen::setDelayMs(int ms)
{
    g_delayMs.store(ms);
}

void SplashScreen::applyAnimation()
{
    if (m_opacity)
        m_opacity->setOpacity(m_state->opacity());
    placeCard();
}

void SplashScreen::proceed()
{
    Navigator* nav = Navigator::of(this);
    // Without a navigator, or with another screen on top, the splash leaves things as they are;
    // the timer does not fire again.
    if (!nav || nav->top() != this)
        return;
    if (!m_isLoggedIn) {
        nav->replace(new LoginScreen, kFadeMs);
        return;
    }
    // A token alone is not enough: the remembered user must still exist and be active.
    const std::optional<qint64> userId = AdminAccess::Actor::signedIn().userId;
    // The work takes its own copy of userId and touches nothing of the splash. The && also guards
    // the dereference: *userId is read only after the first check has passed.
    auto check = LocalDatabaseService::instance().run([userId](DatabaseHandle& db) {
        const bool stays = AdminAccess::mayStaySignedIn(db, userId);
        return std::pair<bool, bool>{stays, stays && AdminAccess::isAdministrator(db, *userId)};
    });
    whenFinished(this, check, [this](QFuture<std::pair<bool, bool>> done) {
        Navigator* nav = Navigator::of(this);
        // Tested again because the read finishes later, when another screen may have come to the
        // top.
        if (!nav || nav->top() != this)
            return;
        QString error;
        const std::optional<std::pair<bool, bool>> read = valueOf(done, QString(), &error);
        if (!read)
            qWarning().noquote() << "Signed-in check failed: " + error;
        // A failed read counts as neither signed in nor administrator, so it leads to the sign-in
        // screen.
        const std::pair<bool, bool> answer = read.value_or(std::pair<bool, bool>{false, false});
        // Done before the next screen is constructed, so that screen is built with the answer
        // already stored.
        AdminAccess::rememberAdministrator(answer.second);
        if (answer.first)
            nav->replace(new MainLayout, kFadeMs);
        else
            nav->replace(new LoginScreen, kFadeMs);
    });
}

void SplashScreen::resizeEvent(QResizeEvent*)
{
    placeCard();
}

void SplashScreen::placeCard()
{
    const double s = m_state->scale();
    // Never shorter than the contents need, whatever the fonts.
    const int fullHeight = qMax(kCardHeight, m_card->layout()->sizeHint().height());
    // The card grows by changing its geometry, not by a transform, so its text keeps its size. At
    // the starting scale of 0.94, a 420 by 360 card measures 395 by 338.
    const QSize size(qRound(kCardWidth * s), qRound(fullHeight * s));
    m_card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    if (auto* foot = findChild<QLabel*>(QStringLiteral("versionLabel")))
        foot->move((width() - foot->width()) / 2, height() - 24 - foot->height());
    // The splash itself paints the shadow around the card's geometry, so it must repaint whenever
    // the card moves or grows.
    update();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::background());
    const QPointF centre = rect().center();
    QRadialGradient glow(centre, qMin(width(), height()));
    glow.setColorAt(0, Theme::withAlpha(Brand::green, Theme::isDark() ? 0.08 : 0.05));
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), glow);

    // The card's soft shadow, drawn here because the card's one graphics
    // effect is its fade; it fades in with the card.
    const double opacity = m_opacity ? m_opacity->opacity() : 1.0;
    if (opacity <= 0.0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The shadow sits 10 lower than the card. The outermost outline (spread 32) reaches 22.4
    // beyond each side and 42 below the card, but its top lies 0.4 under the card's top edge, so
    // no shadow shows above.
    const QRectF card = QRectF(m_card->geometry()).translated(0, 10);
    // Stacked translucent outlines add up to a soft falloff away from the card.
    const int layers = 16;
    const double step = 2.0;
    // Each layer is very faint because up to 16 of them overlap next to the card. In the light
    // theme 2 * opacity rounds to 0 below an opacity of 0.25, so the shadow appears slightly after
    // the card.
    p.setBrush(Theme::translucent(Brand::text, qRound((Theme::isDark() ? 5 : 2) * opacity)));
    for (int i = layers; i > 0; --i) {
        const double spread = i * step;
        p.drawRoundedRect(card.adjusted(-spread * 0.7, -spread * 0.3, spread * 0.7, spread), 20 + spread, 20 + spread);
    }
}

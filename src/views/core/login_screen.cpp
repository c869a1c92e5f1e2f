/*
 * Shows the sign-in form and carries an attempt from the typed text to the main layout or an error
 * notice. LoginScreenState holds the texts, field errors, loading flag and upgrade step, and emits
 * changed(); LoginScreen builds the widgets, passes their input to the state and redraws them from
 * it in render(). Signing in validates the fields, raises the loading flag and starts the login
 * call, whose answer comes back later in a callback. Upgrade progress arrives from the database
 * thread and is queued to the application's thread before it touches the state.
 */
#include "views/core/login_screen.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/schema_upgrade.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/core/main_layout.h"
#include "widgets/breakpoints.h"
#include "widgets/spinner.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// State

LoginScreenState::LoginScreenState(QWidget* screen) : QObject(screen), m_screen(screen)
{
    // The first sign-in with a file of an earlier version upgrades it, on the
    // database thread; each step is shown here as it begins.
    QPointer<LoginScreenState> self(this);
    // The listener may outlive the screen, so it captures a QPointer and not a bare this. The
    // pointer is tested inside the queued call, on the application's thread, where the screen is
    // also destroyed; a test out here on the database thread could be stale by the time the step
    // is shown.
    SchemaUpgrade::setProgressListener([self](const SchemaUpgrade::Progress& p) {
        // qApp is the receiver because the screen may be gone when the step is reported. The
        // progress is captured by value, as the queued call runs after the listener has returned.
        QMetaObject::invokeMethod(
            qApp,
            [self, p] {
                if (self)
                    self->showUpgradeStep(p.step, p.steps, p.what);
            },
            Qt::QueuedConnection);
    });
}

void LoginScreenState::showUpgradeStep(int step, int steps, const QString& what)
{
    // A step queued just before the login ended can arrive after it. Dropping it keeps the text
    // that setLoading() cleared from coming back.
    if (!m_isLoading)
        return;
    // For step 2 of 5 this reads "Step 2 of 5: " and then the description. The description is
    // filled in last, so a percent sign followed by a digit in it is not taken for a place marker.
    m_upgradeStep = QStringLiteral("Step %1 of %2: %3").arg(step).arg(steps).arg(what);
    emit changed();
}

// Returns the error to show, or nullopt when the text will do. Blanks alone count as empty, in
// step with handleLogin(), which trims the identity before sending it.
std::optional<QString> LoginScreenState::validateIdentity(const QString& identity)
{
    if (identity.trimmed().isEmpty())
        return QStringLiteral("Please enter your credentials");
    return std::nullopt;
}

std::optional<QString> LoginScreenState::validatePassword(const QString& password)
{
    // Blanks are legal password characters, so no trimming here.
    if (password.isEmpty())
        return QStringLiteral("Please enter your password");
    return std::nullopt;
}

void LoginScreenState::toggleObscurePassword()
{
    m_obscurePassword = !m_obscurePassword;
    emit changed();
}

void LoginScreenState::setIdentity(const QString& text)
{
    m_identity = text;
    // Until the first attempt has been judged, typing shows no errors. After that each edit is
    // judged again, but changed() goes out only when the error differs: with an empty field
    // refused, typing "a" clears the error and redraws once, and going on to "ab" redraws nothing.
    if (!m_judged)
        return;
    const QString error = validateIdentity(m_identity).value_or(QString());
    if (error != m_identityError) {
        m_identityError = error;
        emit changed();
    }
}

void LoginScreenState::setPassword(const QString& text)
{
    m_password = text;
    // The same rule as for the identity, except that a single blank is enough to clear this error,
    // since passwords are not trimmed.
    if (!m_judged)
        return;
    const QString error = validatePassword(m_password).value_or(QString());
    if (error != m_passwordError) {
        m_passwordError = error;
        emit changed();
    }
}

// Judges both fields before answering, so two empty fields show their errors together and not one
// per attempt. From here on the setters keep the errors up to date while the user types.
bool LoginScreenState::validate()
{
    m_judged = true;
    m_identityError = validateIdentity(m_identity).value_or(QString());
    m_passwordError = validatePassword(m_password).value_or(QString());
    emit changed();
    return m_identityError.isEmpty() && m_passwordError.isEmpty();
}

void LoginScreenState::setLoading(bool loading)
{
    m_isLoading = loading;
    // Cleared both ways: a new attempt starts without the last one's step, and a finished one
    // takes its step off the screen.
    m_upgradeStep.clear();
    emit changed();
}

void LoginScreenState::handleLogin()
{
    // The button is disabled while loading, but Enter in the password field
    // still reaches here.
    if (m_isLoading)
        return;
    // Runs before the loading flag is raised, so a refused form shows its errors without ever
    // disabling the button.
    if (!validate())
        return;
    // The last refusal no longer stands once the clerk tries again.
    Notice::dismiss(m_screen);
    // Raised before the call starts: a second Enter then stops at the check above, and
    // showUpgradeStep() accepts steps only while the flag is up.
    setLoading(true);
    // Bound to this state, a child of the screen: once the screen is gone
    // the answer is dropped.
    whenFinished(this, ApiService().login(m_identity.trimmed(), m_password), [this](QFuture<QVariantMap> done) {
        // Comes first so that the form is usable again on each path below, whether the call
        // failed, was refused or succeeded.
        setLoading(false);
        QString error;
        // No value means the call itself failed, and the reason is in error. A refused sign-in is
        // different: it does return a response, which isOk() turns down further on.
        const std::optional<QVariantMap> read = valueOf(done, QString(), &error);
        if (!read) {
            showError(QStringLiteral("Login error: ") + error);
            return;
        }
        const QVariantMap& response = *read;
        if (isOk(response)) {
            // MainLayout is created only once a navigator is found, so none is left without an
            // owner.
            if (Navigator* nav = Navigator::of(m_screen))
                nav->replace(new MainLayout);
            return;
        }
        const QString message = response.value(QStringLiteral("message")).toString();
        showError(message.isEmpty() ? QStringLiteral("Login failed. Invalid credentials.") : message);
    });
}

void LoginScreenState::showError(const QString& message)
{
    // Nothing else on the screen says why sign-in did nothing (a log beside a
    // missing book names files to restore or move): it stays until dismissed.
    Notice::show(m_screen, message, NoticeKind::Error, Notice::kUntilDismissed);
}

// ---------------------------------------------------------------------------
// Screen

namespace {

// The gradient pane with the product's name, shown beside the form on wide windows.
class BrandingPane : public QWidget {
public:
    explicit BrandingPane(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("brandingPane"));
        // The five-to-six split holds whatever the pane's contents would like.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(32, 32, 32, 32);
        col->setSpacing(16);
        // This stretch and the one after the tagline share the spare height, which centres the
        // icon and both texts vertically.
        col->addStretch();

        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("brandIcon"));
        icon->setAlignment(Qt::AlignCenter);
        const QPixmap pic(QStringLiteral(":/assets/images/icon.png"));
        // If the image cannot be loaded, an icon on a round disc takes its place. The fixed 120 px
        // square with a radius of 60, half its side, is what makes the disc a circle.
        if (!pic.isNull()) {
            icon->setPixmap(pic.scaledToWidth(220, Qt::SmoothTransformation));
        } else {
            icon->setFixedSize(120, 120);
            icon->setPixmap(Icons::pixmap(QStringLiteral("account_balance"), Brand::amber, 64));
            icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 60px;").arg(Theme::rgba(Theme::translucent(Qt::white, 40))));
        }
        col->addWidget(icon, 0, Qt::AlignHCenter);

        auto* title = new QLabel(QStringLiteral("Kestro Desktop"), this);
        title->setObjectName(QStringLiteral("brandTitle"));
        QFont tf = title->font();
        tf.setPixelSize(40);
        tf.setWeight(QFont::Black);
        title->setFont(tf);
        // Font properties in a style sheet win over the font set on the widget, so a change of
        // size or weight has to be made both here and in tf.
        title->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 40px; font-weight: 900;"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        col->addWidget(title);

        auto* tagline = new QLabel(QStringLiteral("Local Standalone Enterprise Engine"), this);
        tagline->setObjectName(QStringLiteral("brandTagline"));
        QFont gf = tagline->font();
        gf.setPixelSize(15);
        gf.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        tagline->setFont(gf);
        tagline->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::rgba(Theme::translucent(Qt::white, 204))));
        tagline->setAlignment(Qt::AlignCenter);
        tagline->setWordWrap(true);
        col->addWidget(tagline);
        col->addStretch();
    }

protected:
    // Paints the gradient over the whole pane; the labels have transparent or translucent
    // backgrounds, so it shows through them.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Theme::fillBrandGradient(p, rect());
    }
};

QLabel* loginCaption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13px; background: transparent;"));
    return l;
}

// Starts hidden and empty, taking no room in the form until render() gives it a text.
QLabel* errorLabel(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(Theme::rgba(Brand::red)));
    l->hide();
    return l;
}

} // namespace

// The order matters: the branding pane enters the row before buildCard() adds the form pane, and
// the fields must exist before connectForm() and render() use them. With no margins or spacing,
// stretches of 5 and 6 split a width of 1100 into 500 and 600.
LoginScreen::LoginScreen(QWidget* parent) : QWidget(parent), m_state(new LoginScreenState(this))
{
    setObjectName(QStringLiteral("loginScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#loginScreen { background: %1; }").arg(Theme::rgba(Theme::background())));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_branding = new BrandingPane(this);
    row->addWidget(m_branding, 5);

    QFrame* card = buildCard(row);
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(32, 36, 32, 36);
    form->setSpacing(6);
    addHeading(card, form);
    addIdentityField(card, form);
    addPasswordField(card, form);
    addSubmitButton(card, form);
    connectForm();

    // Giving the screen the focus puts the cursor in the identity field.
    setFocusProxy(m_identity);
    render();
    m_branding->setVisible(Breakpoints::showsLoginBranding(width()));
}

// Adds the scrolling form pane to the row and returns the card inside it, still without a layout;
// the constructor gives it one.
QFrame* LoginScreen::buildCard(QHBoxLayout* row)
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("formPane"));
    // The body follows the pane's width, so no sideways scrolling is needed, while a window too
    // low for the card scrolls vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* pane = new QWidget(scroll);
    pane->setAttribute(Qt::WA_StyledBackground);
    pane->setObjectName(QStringLiteral("formPaneBody"));
    pane->setStyleSheet(QStringLiteral("#formPaneBody { background: %1; }").arg(Theme::rgba(Theme::background())));
    scroll->setWidget(pane);
    row->addWidget(scroll, 6);

    auto* paneCol = new QVBoxLayout(pane);
    paneCol->setContentsMargins(24, 24, 24, 24);
    paneCol->addStretch();
    auto* centreRow = new QHBoxLayout;
    centreRow->addStretch(1);

    auto* card = new QFrame(pane);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setMaximumWidth(420);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The rules name the card by its id because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the border round each label as well.
    card->setStyleSheet(QStringLiteral("#loginCard { background: %1; border: 1px solid %2; border-radius: 16px; }"
                                       "#loginCard QLabel { background: transparent; }")
                            .arg(Theme::rgba(Theme::surface()), Theme::rgba(Theme::border())));
    if (!Theme::isDark()) {
        auto* shadow = new QGraphicsDropShadowEffect(card);
        shadow->setBlurRadius(32);
        shadow->setOffset(0, 8);
        shadow->setColor(Theme::translucent(Brand::text, 20));
        card->setGraphicsEffect(shadow);
    }
    // The card takes nearly the whole width until it reaches its maximum of 420. In a row of 408
    // it gets 400 with 4 on either side; in a row of 700 it stops at 420 and the stretches take
    // 140 each.
    centreRow->addWidget(card, 100);
    centreRow->addStretch(1);
    paneCol->addLayout(centreRow);
    paneCol->addStretch();
    return card;
}

void LoginScreen::addHeading(QFrame* card, QVBoxLayout* form)
{
    auto* heading = new QLabel(QStringLiteral("Offline Sign In"), card);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: 800;"));
    form->addWidget(heading);
    auto* sub = new QLabel(QStringLiteral("Offline standalone mode active. Authenticating against local database."), card);
    sub->setObjectName(QStringLiteral("subheading"));
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(Theme::rgba(Theme::mutedText())));
    form->addWidget(sub);
    form->addSpacing(24);
}

void LoginScreen::addIdentityField(QFrame* card, QVBoxLayout* form)
{
    form->addWidget(loginCaption(QStringLiteral("Email or Phone"), card));
    m_identity = new QLineEdit(card);
    m_identity->setObjectName(QStringLiteral("identityController"));
    m_identity->setMinimumHeight(44);
    m_identity->addAction(Icons::icon(QStringLiteral("alternate_email"), Brand::green, 20), QLineEdit::LeadingPosition);
    form->addWidget(m_identity);
    m_identityError = errorLabel(QStringLiteral("identityControllerError"), card);
    form->addWidget(m_identityError);
    form->addSpacing(14);
}

void LoginScreen::addPasswordField(QFrame* card, QVBoxLayout* form)
{
    form->addWidget(loginCaption(QStringLiteral("Password"), card));
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("passwordController"));
    m_password->setMinimumHeight(44);
    m_password->addAction(Icons::icon(QStringLiteral("lock_outline"), Brand::green, 20), QLineEdit::LeadingPosition);
    // Keeps 32 px free at the right end, where the eye button lies over the field.
    m_password->setTextMargins(0, 0, 32, 0);
    // The eye button is in no layout, so the screen watches the field's resizes and places the
    // button itself.
    m_password->installEventFilter(this);
    m_eye = new QToolButton(m_password);
    m_eye->setObjectName(QStringLiteral("obscurePasswordToggle"));
    m_eye->setCursor(Qt::PointingHandCursor);
    // A click on the eye leaves the cursor in the password field, and Tab passes the button by.
    m_eye->setFocusPolicy(Qt::NoFocus);
    m_eye->setAutoRaise(true);
    m_eye->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_eye->setIconSize(QSize(20, 20));
    form->addWidget(m_password);
    m_passwordError = errorLabel(QStringLiteral("passwordControllerError"), card);
    form->addWidget(m_passwordError);
    form->addSpacing(24);
}

void LoginScreen::addSubmitButton(QFrame* card, QVBoxLayout* form)
{
    m_submit = new QPushButton(QStringLiteral("Secure Login"), card);
    m_submit->setObjectName(Dialogs::objectNameFor(QStringLiteral("Secure Login")));
    m_submit->setFixedHeight(48);
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                           " font-size: 15px; font-weight: 700; }"
                                           "QPushButton:hover { background: %2; }"
                                           "QPushButton:disabled { background: %3; color: white; }")
                                .arg(Theme::rgba(Brand::greenDark), Theme::rgba(Brand::greenDark.darker(110)),
                                     Theme::rgba(Theme::withAlpha(Brand::greenDark, 0.5))));
    // A layout inside the button keeps the spinner centred; render() empties the button's text
    // while the spinner shows, so the two do not overlap.
    auto* buttonRow = new QHBoxLayout(m_submit);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(m_submit, Qt::white, 22, 2);
    buttonRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
    form->addWidget(m_submit);
    // Said once over the steps while a file of an earlier version is upgraded.
    m_upgrade = new QLabel(card);
    m_upgrade->setObjectName(QStringLiteral("upgradeProgress"));
    m_upgrade->setWordWrap(true);
    m_upgrade->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(Theme::rgba(Theme::mutedText())));
    m_upgrade->hide();
    form->addSpacing(10);
    form->addWidget(m_upgrade);
}

// textChanged also reports text set by code, so the state's copy matches the fields however they
// were filled. Enter in the identity field only moves on to the password; Enter there takes the
// same path as the button.
void LoginScreen::connectForm()
{
    connect(m_identity, &QLineEdit::textChanged, m_state, &LoginScreenState::setIdentity);
    connect(m_password, &QLineEdit::textChanged, m_state, &LoginScreenState::setPassword);
    connect(m_identity, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, m_state, &LoginScreenState::handleLogin);
    connect(m_submit, &QPushButton::clicked, m_state, &LoginScreenState::handleLogin);
    connect(m_eye, &QToolButton::clicked, m_state, &LoginScreenState::toggleObscurePassword);
    connect(m_state, &LoginScreenState::changed, this, &LoginScreen::render);
}

// Redraws everything that depends on the state, so it can run at any time and any number of times.
// It must not set the fields' texts: that would emit textChanged and lead back into the state's
// setters.
void LoginScreen::render()
{
    const bool loading = m_state->isLoading();
    m_submit->setEnabled(!loading);
    m_submit->setText(loading ? QString() : QStringLiteral("Secure Login"));
    m_spinner->setVisible(loading);
    const QString step = m_state->upgradeStep();
    m_upgrade->setText(step.isEmpty() ? QString()
                                      : QStringLiteral("Upgrading your data for this version of Kestro ERP. This "
                                                       "happens once and may take a minute on a large book.\n") + step);
    m_upgrade->setVisible(!step.isEmpty());

    const bool obscure = m_state->obscurePassword();
    m_password->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    // The icon shows how the password appears now, while the tooltip says what a click will do.
    m_eye->setIcon(Icons::icon(obscure ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                               Theme::mutedText(), 20));
    m_eye->setToolTip(obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password"));

    const auto showError = [](QLineEdit* field, QLabel* label, const QString& text) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
        field->setProperty("error", !text.isEmpty());
        // Style sheet rules that test a property are not applied again when it changes, so the
        // field is unpolished and polished to pick up the new "error" value.
        field->style()->unpolish(field);
        field->style()->polish(field);
    };
    showError(m_identity, m_identityError, m_state->identityError());
    showError(m_password, m_passwordError, m_state->passwordError());
}

// Makes a square 8 px less than the field's height, 4 px from the top and 6 from the right edge.
// In a field of 300 by 44 the side is 36 and the button starts at x = 258.
void LoginScreen::placeEyeButton()
{
    const int side = m_password->height() - 8;
    m_eye->setGeometry(m_password->width() - side - 6, 4, side, side);
}

void LoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // When the branding is hidden, the form pane, then alone in the row, takes the whole width.
    m_branding->setVisible(Breakpoints::showsLoginBranding(width()));
}

bool LoginScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The field already has its new size when this event arrives, so the button can be placed from
    // it at once. The event is then passed on, as the field still has to handle its own resize.
    if (watched == m_password && event->type() == QEvent::Resize)
        placeEyeButton();
    return QWidget::eventFilter(watched, event);
}

#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Spinner;

// The sign-in form's values and operations, kept free of widgets so the rules
// can be checked without clicking. The screen mirrors it both ways.
class LoginScreenState : public QObject {
    Q_OBJECT
public:
    // `screen` anchors the notices and is the page replaced on success.
    explicit LoginScreenState(QWidget* screen);

    // The validators; nullopt when the value is acceptable.
    static std::optional<QString> validateIdentity(const QString& identity);
    static std::optional<QString> validatePassword(const QString& password);

    QString identityController() const { return m_identity; }
    QString passwordController() const { return m_password; }
    bool isLoading() const { return m_isLoading; }
    bool obscurePassword() const { return m_obscurePassword; }
    // Messages shown under the fields; first set when a sign-in is started.
    QString identityError() const { return m_identityError; }
    QString passwordError() const { return m_passwordError; }
    // While the sign-in upgrades a file of an earlier version: what it does
    // now ("Step 2 of 9: ..."); empty otherwise.
    QString upgradeStep() const { return m_upgradeStep; }

    // Once a sign-in has judged the fields, their messages follow the typed values.
    void setIdentity(const QString& text);
    void setPassword(const QString& text);
    void toggleObscurePassword();

    // Runs the validators and shows their messages; true when both pass.
    bool validate();
    // Signs in with the form's values; does nothing while a sign-in runs.
    void handleLogin();
    // A refusal, shown until the clerk dismisses it or signs in again.
    void showError(const QString& message);

signals:
    void changed();

private:
    void setLoading(bool loading);
    void showUpgradeStep(int step, int steps, const QString& what);

    QWidget* m_screen;
    QString m_identity;
    QString m_password;
    QString m_identityError;
    QString m_passwordError;
    QString m_upgradeStep;
    bool m_isLoading = false;
    bool m_obscurePassword = true;
    bool m_judged = false; // a sign-in has checked the fields
};

// Sign-in against the local users table; on success the main layout takes
// its place on the navigator.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);
    LoginScreenState* state() const { return m_state; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* buildCard(QHBoxLayout* row);
    void addHeading(QFrame* card, QVBoxLayout* form);
    void addIdentityField(QFrame* card, QVBoxLayout* form);
    void addPasswordField(QFrame* card, QVBoxLayout* form);
    void addSubmitButton(QFrame* card, QVBoxLayout* form);
    void connectForm();
    void render();
    void placeEyeButton();

    LoginScreenState* m_state;
    QWidget* m_branding;
    QLineEdit* m_identity;
    QLineEdit* m_password;
    QLabel* m_identityError;
    QLabel* m_passwordError;
    QToolButton* m_eye;
    QPushButton* m_submit;
    Spinner* m_spinner;
    QLabel* m_upgrade;
};

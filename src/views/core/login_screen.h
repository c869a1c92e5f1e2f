#pragma once

#include <QWidget>

// Sign-in against the local users table.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);
};

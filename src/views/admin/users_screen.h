#pragma once

#include "widgets/placeholder_screen.h"

class UsersScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit UsersScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Staff & Roles"), parent) {}
};

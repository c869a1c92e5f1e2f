#pragma once

#include "widgets/placeholder_screen.h"

class AccountGroupsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit AccountGroupsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Chart of Accounts"), parent) {}
};

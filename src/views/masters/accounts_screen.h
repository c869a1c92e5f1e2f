#pragma once

#include "widgets/placeholder_screen.h"

class AccountsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit AccountsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Parties & Ledgers"), parent) {}
};

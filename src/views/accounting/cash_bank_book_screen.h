#pragma once

#include "widgets/placeholder_screen.h"

class CashBankBookScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit CashBankBookScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Cash & Bank Book"), parent) {}
};

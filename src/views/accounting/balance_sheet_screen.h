#pragma once

#include "widgets/placeholder_screen.h"

class BalanceSheetScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit BalanceSheetScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Balance Sheet"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class ProfitLossScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit ProfitLossScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Profit & Loss"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class InterestCalculatorScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit InterestCalculatorScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Interest Calculations"), parent) {}
};

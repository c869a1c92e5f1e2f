#pragma once

#include "widgets/placeholder_screen.h"

class PayrollScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit PayrollScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Monthly Payroll"), parent) {}
};

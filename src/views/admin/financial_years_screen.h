#pragma once

#include "widgets/placeholder_screen.h"

class FinancialYearsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit FinancialYearsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Financial Years"), parent) {}
};

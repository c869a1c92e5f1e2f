#pragma once

#include "widgets/placeholder_screen.h"

class CompanyProfileScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit CompanyProfileScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Firm Profile"), parent) {}
};

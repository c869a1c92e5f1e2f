#pragma once

#include "widgets/placeholder_screen.h"

class SalesScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit SalesScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Sales (Bikri)"), parent) {}
};

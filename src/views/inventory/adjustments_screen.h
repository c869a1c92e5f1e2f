#pragma once

#include "widgets/placeholder_screen.h"

class AdjustmentsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit AdjustmentsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Shortage / Wastage"), parent) {}
};

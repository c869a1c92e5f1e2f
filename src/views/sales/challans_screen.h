#pragma once

#include "widgets/placeholder_screen.h"

class ChallansScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit ChallansScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Delivery Challans"), parent) {}
};

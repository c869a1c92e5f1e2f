#pragma once

#include "widgets/placeholder_screen.h"

class OrdersScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit OrdersScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Sales / Purchase Orders"), parent) {}
};

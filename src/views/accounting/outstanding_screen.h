#pragma once

#include "widgets/placeholder_screen.h"

class OutstandingScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit OutstandingScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Outstanding & Aging"), parent) {}
};

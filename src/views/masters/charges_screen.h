#pragma once

#include "widgets/placeholder_screen.h"

class ChargesScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit ChargesScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Charges & Taxes"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class PurchasesScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit PurchasesScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Purchases (Kharid)"), parent) {}
};

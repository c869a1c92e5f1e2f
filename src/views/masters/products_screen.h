#pragma once

#include "widgets/placeholder_screen.h"

class ProductsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit ProductsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Items & Products"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class BrandsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit BrandsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Products Brands"), parent) {}
};

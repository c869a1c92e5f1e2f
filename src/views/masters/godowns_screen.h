#pragma once

#include "widgets/placeholder_screen.h"

class GodownsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit GodownsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Godowns / Warehouses"), parent) {}
};

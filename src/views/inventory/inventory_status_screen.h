#pragma once

#include "widgets/placeholder_screen.h"

class InventoryStatusScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit InventoryStatusScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Live Stock Status"), parent) {}
};

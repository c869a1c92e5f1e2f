#pragma once

#include "widgets/placeholder_screen.h"

class BomListScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit BomListScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Bill of Materials (BOM)"), parent) {}
};

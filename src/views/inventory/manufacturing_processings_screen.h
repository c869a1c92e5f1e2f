#pragma once

#include "widgets/placeholder_screen.h"

class ManufacturingProcessingsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit ManufacturingProcessingsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Basic Processings & Yield"), parent) {}
};

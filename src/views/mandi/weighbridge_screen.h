#pragma once

#include "widgets/placeholder_screen.h"

class WeighbridgeScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit WeighbridgeScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Weighbridge Slips"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class BardanaScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit BardanaScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Bardana (Bags) Tracking"), parent) {}
};

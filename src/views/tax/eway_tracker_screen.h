#pragma once

#include "widgets/placeholder_screen.h"

class EwayTrackerScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit EwayTrackerScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("E-Way Bills"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class YieldReportScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit YieldReportScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Yield & Cost Analysis"), parent) {}
};

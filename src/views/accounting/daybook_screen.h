#pragma once

#include "widgets/placeholder_screen.h"

class DaybookScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit DaybookScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Live Daybook"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class WorkOrdersScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit WorkOrdersScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Work Orders"), parent) {}
};

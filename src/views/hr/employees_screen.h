#pragma once

#include "widgets/placeholder_screen.h"

class EmployeesScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit EmployeesScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Employee Directory"), parent) {}
};

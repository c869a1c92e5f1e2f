#pragma once

#include "widgets/placeholder_screen.h"

class DepartmentsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit DepartmentsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Depts & Designations"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class CategoriesScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit CategoriesScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Products Categories"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class ReturnsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit ReturnsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Returns (Dr/Cr Notes)"), parent) {}
};

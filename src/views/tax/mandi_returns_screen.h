#pragma once

#include "widgets/placeholder_screen.h"

class MandiReturnsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit MandiReturnsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Mandi Returns (J-Forms)"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class Gstr3bScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit Gstr3bScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("GSTR-3B Summary"), parent) {}
};

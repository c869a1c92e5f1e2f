#pragma once

#include "widgets/placeholder_screen.h"

class Gstr2Screen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit Gstr2Screen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("GSTR-2 (Purchases)"), parent) {}
};

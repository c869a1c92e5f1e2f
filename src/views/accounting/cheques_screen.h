#pragma once

#include "widgets/placeholder_screen.h"

class ChequesScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit ChequesScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Cheque Register (PDCs)"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class BrokerageScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit BrokerageScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Brokerage (Dalali)"), parent) {}
};

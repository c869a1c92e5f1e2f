#pragma once

#include "widgets/placeholder_screen.h"

class TransfersScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit TransfersScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Godown Transfers"), parent) {}
};

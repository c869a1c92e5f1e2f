/*
 * Adds nothing to PlaceholderScreen but the text "Open Terminal".
 */
#pragma once

#include "widgets/placeholder_screen.h"

class PosTerminalScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit PosTerminalScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Open Terminal"), parent) {}
};

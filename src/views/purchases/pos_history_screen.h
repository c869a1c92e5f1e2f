/*
 * Adds nothing to PlaceholderScreen but the text "POS Sales History".
 */
#pragma once

#include "widgets/placeholder_screen.h"

class PosHistoryScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit PosHistoryScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("POS Sales History"), parent) {}
};

/*
 * Adds nothing to PlaceholderScreen but the text "POS Register".
 */
#pragma once

#include "widgets/placeholder_screen.h"

class PosRegisterScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit PosRegisterScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("POS Register"), parent) {}
};

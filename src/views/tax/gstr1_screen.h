/*
 * Passes a fixed GSTR-1 title to the placeholder screen and adds nothing.
 */
#pragma once

#include "widgets/placeholder_screen.h"

class Gstr1Screen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit Gstr1Screen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("GSTR-1 (Sales)"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class ArhtiyaAdvancesListScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit ArhtiyaAdvancesListScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Advances (Udhaar)"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class TrialBalanceScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit TrialBalanceScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Trial Balance"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class BatchesListScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit BatchesListScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Batch & Expiry Tracking"), parent) {}
};

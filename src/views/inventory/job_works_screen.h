#pragma once

#include "widgets/placeholder_screen.h"

class JobWorksScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit JobWorksScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Job Works"), parent) {}
};

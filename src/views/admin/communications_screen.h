#pragma once

#include "widgets/placeholder_screen.h"

class CommunicationsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit CommunicationsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("WhatsApp API"), parent) {}
};

#pragma once

#include "widgets/placeholder_screen.h"

class BackupScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit BackupScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Data Backup"), parent) {}
};

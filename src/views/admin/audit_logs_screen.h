#pragma once

#include "widgets/placeholder_screen.h"

class AuditLogsScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit AuditLogsScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Security Audit Logs"), parent) {}
};

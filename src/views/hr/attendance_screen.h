#pragma once

#include "widgets/placeholder_screen.h"

class AttendanceScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit AttendanceScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Daily Attendance"), parent) {}
};

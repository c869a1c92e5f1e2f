#pragma once

#include <QWidget>

// The shell a signed-in user works in.
class MainLayout : public QWidget {
    Q_OBJECT
public:
    explicit MainLayout(QWidget* parent = nullptr);
};

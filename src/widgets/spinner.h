#pragma once

#include "ui/theme.h"

#include <QColor>
#include <QWidget>

class QTimer;

// The spinner shown while something loads or saves.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr, const QColor& color = Brand::green, int size = 32,
                     int lineWidth = 3);
    QSize sizeHint() const override { return {m_size, m_size}; }
    void setColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor m_color;
    int m_size;
    int m_lineWidth;
    int m_angle = 0;
    QTimer* m_timer;
};

// A spinner centred in a widget that fills its space.
QWidget* centredSpinner(QWidget* parent = nullptr);

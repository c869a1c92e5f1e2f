#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// Pieces the point-of-sale screens share.
namespace PosWidgets {
// One colour per payment method wherever it shows: cash green, UPI and
// Bank purple, Credit orange, any other the brand green (absent: cash).
QColor payColor(const QString& method);
} // namespace PosWidgets

// A figure of the open shift: icon on a tint of its colour, the title in
// muted grey and the amount as money. A highlighted card is tinted and shows
// its amount in its colour.
class PosMetricCard : public QWidget {
    Q_OBJECT
public:
    PosMetricCard(const QString& title, const QString& icon, const QColor& color, bool isHighlight = false,
                  QWidget* parent = nullptr);
    void setAmount(double amount);
    QString amountText() const { return m_amount; }
    QString title() const { return m_title; }
    QSize sizeHint() const override { return {200, 120}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_title;
    QString m_icon;
    QColor m_color;
    bool m_highlight;
    QString m_amount;
};

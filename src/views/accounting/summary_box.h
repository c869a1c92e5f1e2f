#pragma once

#include "ui/theme.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// One line of painted text in its own colour and size: the application's
// style sheet sets the colour and size of every label, so a figure that
// carries a colour of meaning paints itself.
class PaintedText : public QWidget {
public:
    PaintedText(int pixelSize, bool bold, QWidget* parent = nullptr) : QWidget(parent)
    {
        m_font = font();
        m_font.setPixelSize(pixelSize);
        m_font.setBold(bold);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setText(const QString& text)
    {
        m_text = text;
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        update();
    }
    QColor colour() const { return m_colour.isValid() ? m_colour : Theme::textColor(); }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(m_font);
        return {fm.horizontalAdvance(m_text) + 2, fm.height() + 2};
    }
    QSize minimumSizeHint() const override { return {0, QFontMetrics(m_font).height() + 2}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(m_font);
        p.setPen(colour());
        const QFontMetrics fm(m_font);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QFont m_font;
    QString m_text;
    QColor m_colour;
};

// A summary card of the books' reports: a caption over an amount in its
// colour, on a card whose border and tint take that colour; `dark` paints it
// on a dark gradient (the day book's opening card).
class SummaryBox : public QFrame {
public:
    SummaryBox(const QString& objectName, const QString& title, QWidget* parent = nullptr) : QFrame(parent)
    {
        setObjectName(objectName);
        setMinimumHeight(96);
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(18, 14, 18, 14);
        lay->setSpacing(6);
        m_header = new QVBoxLayout;
        lay->addLayout(m_header);
        lay->addStretch(1);
        m_title = new PaintedText(12, true, this);
        m_title->setObjectName(objectName + QStringLiteral("Title"));
        m_title->setText(title);
        m_amount = new PaintedText(24, true, this);
        m_amount->setObjectName(objectName + QStringLiteral("Amount"));
        lay->addWidget(m_title);
        lay->addWidget(m_amount);
    }
    void setTitle(const QString& title) { m_title->setText(title); }
    QString title() const { return m_title->text(); }
    void setAmount(const QString& text, const QColor& colour)
    {
        m_amount->setText(text);
        m_amount->setColour(colour);
        update();
    }
    void setDark(bool dark)
    {
        m_dark = dark;
        m_title->setColour(dark ? Brand::faint : QColor());
        update();
    }
    QString amountText() const { return m_amount->text(); }
    QColor amountColour() const { return m_amount->colour(); }
    QVBoxLayout* header() const { return m_header; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, 14, 14);
        if (m_dark) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, Brand::darkCard);
            g.setColorAt(1, Brand::darkBackground);
            p.fillPath(path, g);
            p.setPen(QPen(Brand::darkCard, 1));
        } else {
            const QColor accent = m_amount->colour();
            p.fillPath(path, Theme::surface());
            p.fillPath(path, Theme::withAlpha(accent, 0.06));
            p.setPen(QPen(Theme::withAlpha(accent, 0.45), 1));
        }
        p.drawPath(path);
    }

private:
    QVBoxLayout* m_header;
    PaintedText* m_title;
    PaintedText* m_amount;
    bool m_dark = false;
};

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
    // An amount shrinks its type to fit a narrow card rather than hide digits.
    void setShrinkToFit(bool shrink)
    {
        m_shrink = shrink;
        update();
    }
    // A caption wraps onto more lines in a narrow card rather than lose words.
    void setWrap(bool wrap)
    {
        m_wrap = wrap;
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(wrap);
        policy.setVerticalPolicy(wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
        setSizePolicy(policy);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int w) const override
    {
        if (!m_wrap)
            return QWidget::heightForWidth(w);
        return QFontMetrics(m_font).boundingRect(QRect(0, 0, qMax(1, w), 10000), Qt::TextWordWrap, m_text).height() + 2;
    }
    // The type as painted at the present width.
    QFont shownFont() const
    {
        QFont f = m_font;
        if (!m_shrink)
            return f;
        const int minimum = 11;
        while (f.pixelSize() > minimum && QFontMetrics(f).horizontalAdvance(m_text) > width())
            f.setPixelSize(f.pixelSize() - 1);
        return f;
    }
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
        const QFont f = shownFont();
        p.setFont(f);
        p.setPen(colour());
        const QFontMetrics fm(f);
        if (m_wrap)
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
        else
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QFont m_font;
    QString m_text;
    QColor m_colour;
    bool m_shrink = false;
    bool m_wrap = false;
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
        m_title->setWrap(true);
        m_amount = new PaintedText(24, true, this);
        m_amount->setObjectName(objectName + QStringLiteral("Amount"));
        m_amount->setShrinkToFit(true);
        // Boxes in a row share its width equally, whatever their texts.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    // For tests: the amount's type as painted at the present width.
    QFont amountFont() const { return m_amount->shownFont(); }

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

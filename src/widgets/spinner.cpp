/*
 * Draws a three-quarter arc that a timer turns; showing the widget starts the timer and hiding it
 * stops it, so a hidden spinner costs no ticks.
 */
#include "widgets/spinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

Spinner::Spinner(QWidget* parent, const QColor& color, int size, int lineWidth)
    : QWidget(parent), m_color(color), m_size(size), m_lineWidth(lineWidth), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("spinner"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Eight degrees every 16 ms make a full turn in 45 ticks, about 0.72 seconds.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void Spinner::setColor(const QColor& c)
{
    m_color = c;
    update();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The pen straddles its path, so half its width is kept inside the widget: width 3 gives an
    // inset of 2.5.
    const qreal inset = m_lineWidth / 2.0 + 1;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts angles counter-clockwise in sixteenths of a degree, so the minus turns the arc
    // clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent*)
{
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent*)
{
    m_timer->stop();
}

QWidget* centredSpinner(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("loadingView"));
    auto* lay = new QHBoxLayout(box);
    lay->addStretch();
    lay->addWidget(new Spinner(box));
    lay->addStretch();
    return box;
}

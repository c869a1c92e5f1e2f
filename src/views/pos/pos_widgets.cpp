/*
 * Picks the colour for a payment method and paints the metric card. The card holds its amount as
 * finished text: the constructor formats zero, setAmount formats each new figure and asks for a
 * repaint, and paintEvent draws from the stored members without working anything out again.
 * Colours other than the card's own come from Theme at paint time.
 */
#include "views/pos/pos_widgets.h"

#include "services/format.h"
#include "services/pos_service.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace PosWidgets {

QColor payColor(const QString& method)
{
    switch (PosService::payKindOf(method)) {
    case PosService::PayKind::Cash: return Brand::emerald;
    case PosService::PayKind::Online: return Brand::indigo;
    case PosService::PayKind::Credit: return Brand::orange;
    // Leaves the switch for the brand green below. With no default label, a compiler can warn when
    // a new PayKind is not handled here.
    case PosService::PayKind::Other: break;
    }
    return Brand::green;
}

} // namespace PosWidgets

PosMetricCard::PosMetricCard(const QString& title, const QString& icon, const QColor& color, bool isHighlight,
                             QWidget* parent)
    : QWidget(parent), m_title(title), m_icon(icon), m_color(color), m_highlight(isHighlight),
      m_amount(Format::money(0.0))
{
    setObjectName(QStringLiteral("metric_") + title);
    setMinimumHeight(120);
}

void PosMetricCard::setAmount(double amount)
{
    m_amount = Format::money(amount);
    update();
}

void PosMetricCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so the 1.5 wide highlight border reaches 0.75 beyond it; the inset
    // of 1 keeps that inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    if (m_highlight) {
        p.fillPath(shape, Theme::surface());
        // The tint is translucent, so it needs the opaque surface painted beneath it first.
        p.fillPath(shape, Theme::withAlpha(m_color, 0.10));
        p.setPen(QPen(Theme::withAlpha(m_color, 0.5), 1.5));
    } else {
        p.fillPath(shape, Theme::surface());
        p.setPen(QPen(Theme::border(), 1));
    }
    p.drawPath(shape);

    const QRect iconBox(20, 20, 40, 40);
    QPainterPath iconShape;
    iconShape.addRoundedRect(iconBox, 10, 10);
    p.fillPath(iconShape, Theme::withAlpha(m_color, 0.10));
    // 40 less 8 on each side leaves 24, the size asked of the pixmap.
    p.drawPixmap(iconBox.adjusted(8, 8, -8, -8), Icons::pixmap(m_icon, m_color, 24));

    QFont titleFont = font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    p.setFont(titleFont);
    p.setPen(Theme::mutedText());
    // QRect::right() is 59 here, not 60, so the title starts at 71 and ends 20 short of the card's
    // right edge.
    const QRect titleRect(iconBox.right() + 12, iconBox.top(), width() - iconBox.right() - 32, iconBox.height());
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_title, Qt::ElideRight, titleRect.width()));

    QFont amountFont = font();
    amountFont.setPixelSize(24);
    amountFont.setWeight(QFont::Black);
    p.setFont(amountFont);
    p.setPen(m_highlight ? m_color : Theme::textColor());
    p.drawText(QRect(20, iconBox.bottom() + 10, width() - 40, height() - iconBox.bottom() - 20),
               Qt::AlignLeft | Qt::AlignVCenter, m_amount);
}

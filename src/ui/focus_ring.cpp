/*
 * Finds the part of a widget that can be seen, what colour lies around it, and a ring colour that
 * stands out there. backgroundIn averages pixels taken from the window, and colourOn weighs a
 * colour like that through contrastRatio. No state is kept between calls.
 */
#include "ui/focus_ring.h"

#include "ui/theme.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <cmath>

namespace {
// Turns an sRGB channel from 0 to 1 into linear light: 0.5 gives about 0.214.
double channelLight(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& c)
{
    return 0.2126 * channelLight(c.redF()) + 0.7152 * channelLight(c.greenF()) + 0.0722 * channelLight(c.blueF());
}
} // namespace

namespace FocusRingLook {

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor colourOn(const QColor& background, const QColor& preferred)
{
    constexpr double kReadable = 3.0;
    if (contrastRatio(preferred, background) >= kReadable)
        return preferred;
    const QColor light(Qt::white);
    const QColor dark = Brand::text;
    return contrastRatio(light, background) >= contrastRatio(dark, background) ? light : dark;
}

QRect visibleRect(const QWidget* widget)
{
    QRect r = widget->rect();
    for (const QWidget* w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        const QWidget* holder = w->parentWidget();
        // Each holder is mapped into the widget's coordinates before clipping. A widget 100 wide
        // at x = -20 in a holder 60 wide keeps x 20 to 79.
        r &= QRect(widget->mapFrom(holder, QPoint(0, 0)), holder->size());
    }
    return r;
}

QColor backgroundIn(const QWidget* widget, const QRect& band, const QRect& hole)
{
    // A few pixels beside the widget's middle, left and right (else above and
    // below): never the widget itself, which may be costly to draw (a table).
    const QPoint mid = hole.center();
    QList<QRect> spots{QRect(QPoint(band.left(), mid.y() - 2), QPoint(hole.left() - 1, mid.y() + 2)),
                       QRect(QPoint(hole.right() + 1, mid.y() - 2), QPoint(band.right(), mid.y() + 2))};
    // A band flush with the hole on both sides leaves both spots with no width; only then are the
    // strips above and below used.
    if ((spots.at(0) & band).isEmpty() && (spots.at(1) & band).isEmpty())
        spots = {QRect(QPoint(mid.x() - 2, band.top()), QPoint(mid.x() + 2, hole.top() - 1)),
                 QRect(QPoint(mid.x() - 2, hole.bottom() + 1), QPoint(mid.x() + 2, band.bottom()))};
    QWidget* window = widget->window();
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (const QRect& spot : spots) {
        const QRect here = spot & band;
        if (here.isEmpty())
            continue;
        const QImage picture = window->grab(QRect(widget->mapTo(window, here.topLeft()), here.size())).toImage();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                r += c.redF();
                g += c.greenF();
                b += c.blueF();
                ++n;
            }
        }
    }
    // No spot left a pixel inside the band, so there is nothing to divide by.
    if (n == 0)
        return Theme::background();
    return QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
}

} // namespace FocusRingLook

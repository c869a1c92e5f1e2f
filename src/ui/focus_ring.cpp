#include "ui/focus_ring.h"

#include "ui/theme.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cmath>

namespace {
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
        r &= QRect(widget->mapFrom(holder, QPoint(0, 0)), holder->size());
    }
    return r;
}

QColor backgroundIn(const QWidget* widget, const QRect& band, const QRect& hole)
{
    QWidget* window = widget->window();
    const QRect inWindow(widget->mapTo(window, band.topLeft()), band.size());
    QImage picture = window->grab(inWindow).toImage();
    if (picture.isNull())
        return Theme::background();
    if (picture.size() != band.size())
        picture = picture.scaled(band.size());
    const QRect holeHere = hole.translated(-band.topLeft());
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (holeHere.contains(x, y))
                continue;
            const QColor c = picture.pixelColor(x, y);
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
            ++n;
        }
    }
    if (n == 0)
        return Theme::background();
    return QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
}

} // namespace FocusRingLook

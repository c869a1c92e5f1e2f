/*
 * Draws an icon by writing its name as text in the icon font, whose ligatures turn the name into
 * one glyph. pixmap() does the drawing, and icon() and inTintedCircle() build on it. Without the
 * font, the images keep their size but show no glyph.
 */
#include "ui/icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

namespace {
QString family()
{
    // Worked out on the first call and kept, so a failed load stays an empty name and is not tried
    // again.
    static const QString name = [] {
        // From the program's own resources: the font need not be installed.
        const int id = QFontDatabase::addApplicationFont(Icons::fontResource());
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.first();
    }();
    return name;
}
} // namespace

QString Icons::fontResource()
{
    return QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf");
}

bool Icons::available()
{
    return !family().isEmpty();
}

QFont Icons::font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPixmap Icons::pixmap(const QString& name, const QColor& color, int size)
{
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Size 24 at ratio 2 gives 48 by 48 real pixels, while the painting below still counts in 24.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    // Otherwise a fallback font would spell out the name.
    if (!available())
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color);
    p.setFont(font(size));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
    return pm;
}

QIcon Icons::icon(const QString& name, const QColor& color, int size)
{
    return QIcon(pixmap(name, color, size));
}

QPixmap Icons::inTintedCircle(const QString& name, const QColor& color, int size, int diameter)
{
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap out(QSize(diameter, diameter) * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor tint = color;
    // Replaces any alpha `color` had; the glyph keeps its own.
    tint.setAlphaF(0.12);
    p.setBrush(tint);
    p.drawEllipse(QRectF(0, 0, diameter, diameter));
    // Diameter 40 and size 24 leave a margin of 8.
    p.drawPixmap((diameter - size) / 2, (diameter - size) / 2, pixmap(name, color, size));
    return out;
}

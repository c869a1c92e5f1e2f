/*
 * Draws icons by writing an icon's name in the Material Icons font, whose ligatures turn the name
 * into one glyph; the font is registered at first use, and pixmaps stay transparent when it cannot
 * be loaded.
 */
#include "widgets/icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

namespace {
QString family()
{
    // Runs once, at the first call; a failed load is kept as an empty name until the program ends.
    static const QString name = [] {
        const char* paths[] = {"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"};
        for (const char* p : paths) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(p));
            if (id >= 0) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty())
                    return families.first();
            }
        }
        return QString();
    }();
    return name;
}
} // namespace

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
    // Size 20 at a ratio of 2 makes 40 by 40 device pixels, while the painter still works in a 20
    // by 20 square.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    // Without the font the name would be drawn as plain letters.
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

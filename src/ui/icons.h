#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Material Design icons, drawn from the Material icon font built into the
// program's resources, by ligature name ("home", "account_balance_wallet", ...).
namespace Icons {
// Where the font is loaded from.
QString fontResource();
QFont font(int pixelSize);
bool available();
QPixmap pixmap(const QString& name, const QColor& color, int size);
QIcon icon(const QString& name, const QColor& color, int size = 24);
// The icon centred in a circle `diameter` across, tinted with its colour.
QPixmap inTintedCircle(const QString& name, const QColor& color, int size, int diameter);
} // namespace Icons

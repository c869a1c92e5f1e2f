/*
 * Builds a static page once, in its constructor: a title bar on top and, in the height left below
 * it, a sign, the title with its notice and a small badge, held in the middle by equal stretches
 * above and below.
 */
#include "widgets/placeholder_screen.h"

#include "ui/icons.h"
#include "ui/theme.h"
#include "widgets/custom_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("placeholderScreen"));
    // A QWidget subclass paints a style sheet background only with this attribute; the object name
    // in the selector keeps the colour from the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#placeholderScreen { background: %1; }").arg(Theme::rgba(Theme::background())));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // No forced back arrow: pushed, the bar shows its automatic one; as a
    // page inside the mobile shell there is nothing to go back to.
    col->addWidget(new CustomAppBar(title, {}, false, nullptr, this));

    auto* centre = new QWidget(this);
    auto* inner = new QVBoxLayout(centre);
    inner->setSpacing(12);
    // Pairs with the stretch added last: both have factor 1, so the spare height is split evenly
    // and the group stays centred.
    inner->addStretch(1);

    auto* sign = new QLabel(centre);
    sign->setObjectName(QStringLiteral("placeholderIcon"));
    sign->setPixmap(Icons::pixmap(QStringLiteral("construction"), Brand::amber, 56));
    sign->setAlignment(Qt::AlignCenter);
    inner->addWidget(sign);

    auto* text = new QLabel(title + QStringLiteral("\nComing Soon"), centre);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QFont f = text->font();
    f.setPixelSize(20);
    text->setFont(f);
    text->setStyleSheet(QStringLiteral("font-size: 20px; color: %1;").arg(Theme::rgba(Theme::textColor())));
    inner->addWidget(text);

    auto* badge = new QLabel(QStringLiteral("Not available yet"), centre);
    badge->setObjectName(QStringLiteral("placeholderBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 10px; "
                                        "padding: 3px 12px; font-size: 11px; font-weight: 700;")
                             .arg(Theme::rgba(Brand::amber), Theme::rgba(Theme::withAlpha(Brand::amber, 0.12)),
                                  Theme::rgba(Theme::withAlpha(Brand::amber, 0.5))));
    // Put straight into the column, the badge would be drawn out to the full width; between two
    // stretches it keeps the width of its text and looks like a pill.
    auto* badgeRow = new QHBoxLayout;
    badgeRow->addStretch(1);
    badgeRow->addWidget(badge);
    badgeRow->addStretch(1);
    inner->addLayout(badgeRow);
    inner->addStretch(1);
    col->addWidget(centre, 1);
}

#include "widgets/placeholder_screen.h"

#include "app/theme.h"
#include "widgets/custom_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("placeholderScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#placeholderScreen { background: %1; }").arg(Theme::rgba(Theme::background())));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new CustomAppBar(title, {}, true, nullptr, this));
    auto* text = new QLabel(title + QStringLiteral("\nComing Soon"), this);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-size: 20px;"));
    col->addWidget(text, 1);
}

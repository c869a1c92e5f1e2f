#include "widgets/app_drawer.h"

#include "app/theme.h"

#include <QLabel>
#include <QVBoxLayout>

AppDrawer::AppDrawer(const QString& currentRoute, QWidget* parent) : QWidget(parent), m_currentRoute(currentRoute)
{
    setObjectName(QStringLiteral("appDrawer"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#appDrawer { background: %1; }").arg(Theme::rgba(Theme::surface())));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Kestro ERP"), this));
    lay->addStretch();
}

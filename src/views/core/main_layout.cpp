#include "views/core/main_layout.h"

MainLayout::MainLayout(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainLayout"));
}

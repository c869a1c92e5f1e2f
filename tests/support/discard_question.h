#pragma once

#include "ui/overlay_host.h"

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

// "Discard changes?" while it shows over `window`, or none.
inline OverlayHost* discardQuestion(const QWidget* window)
{
    for (auto* host : window->findChildren<OverlayHost*>(QStringLiteral("confirmDialog"))) {
        auto* title = host->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        if (host->isVisible() && title && title->text() == QStringLiteral("Discard changes?"))
            return host;
    }
    return nullptr;
}

// The shown button of that object name under `in` (a dialog keeps hidden twins while it animates).
inline QPushButton* shownButton(const QWidget* in, const QString& name)
{
    for (auto* b : in->findChildren<QPushButton*>(name)) {
        if (b->isVisible())
            return b;
    }
    return nullptr;
}

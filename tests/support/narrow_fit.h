#pragma once

// Whether a screen fits a phone-wide window: the window keeps the width it
// was given, and no label or button on it is narrower than its text.

#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace NarrowFit {

// The application's own look while it lives: its type sizes decide what fits.
struct Themed {
    Themed() { Theme::apply(); }
    ~Themed()
    {
        qApp->setStyleSheet(QString());
        qApp->setPalette(QPalette());
    }
    Themed(const Themed&) = delete;
    Themed& operator=(const Themed&) = delete;
};

// The texts of the visible one-line labels and buttons under `root` that
// are cut. A label that asks for less than its text's width (a figure that
// shrinks its type, say) fits itself and is not judged here.
inline QStringList cutTexts(const QWidget* root)
{
    QStringList cut;
    for (const QLabel* l : root->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || Qt::mightBeRichText(l->text()))
            continue;
        const int needed = l->fontMetrics().horizontalAdvance(l->text());
        if (l->minimumSizeHint().width() >= needed && l->contentsRect().width() < needed)
            cut.append(l->text());
    }
    for (const QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && !b->text().isEmpty() && b->width() < b->minimumSizeHint().width())
            cut.append(b->text());
    }
    return cut;
}

} // namespace NarrowFit

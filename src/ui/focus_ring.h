#pragma once

#include <QColor>
#include <QRect>

class QWidget;

// How the keyboard's focus ring fits its place: whole where its holders clip
// it, and in a colour that stands out from what lies behind it.
namespace FocusRingLook {
// How far two colours stand apart, as WCAG counts it: 1 (not at all) to 21.
double contrastRatio(const QColor& a, const QColor& b);
// The ring's colour on `background`: `preferred` (the theme's blue) where it
// stands out by 3:1, as a control's outline must; else white or the darkest
// text colour, whichever stands out more (the green title bar).
QColor colourOn(const QColor& background, const QColor& preferred);
// The part of `widget`'s rect, in its own coordinates, that its holders show.
QRect visibleRect(const QWidget* widget);
// What the ring is drawn over: the average colour of the window's picture in
// `band` (coordinates of `widget`) beside `hole`, the focused widget.
QColor backgroundIn(const QWidget* widget, const QRect& band, const QRect& hole);
} // namespace FocusRingLook

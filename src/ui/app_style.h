#pragma once

#include <QProxyStyle>

class QComboBox;

// The program's widget style: Fusion, with two changes made once for every
// widget. The style's own focus frame is not drawn: the keyboard's focus ring
// (KeyboardNav) is the one mark of the focus. A closed drop-down whose text
// does not fit its field ends it with an ellipsis instead of cutting it.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // The text a closed drop-down shows: its current text (its placeholder
    // while nothing is chosen), elided to the room of its field.
    static QString shownText(const QComboBox* combo);
    // Paints a closed drop-down as QComboBox does, with shownText. A drop-down
    // class that paints more calls it from its paintEvent and sets the
    // property "paintsOwnLabel", so the style leaves its painting alone.
    static void paintComboBox(QComboBox* combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/*
 * Draws closed drop-downs with their text shortened to fit, and drops Fusion's focus frame. polish
 * makes the style an event filter on a combo box; eventFilter then takes over its paint events and
 * hands them to paintComboBox. That and shownText get their text from the same two helpers, so the
 * text reported is the text painted.
 */
#include "ui/app_style.h"

#include <QComboBox>
#include <QEvent>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {
// QComboBox fills its style option in a protected function.
struct ComboOption : QComboBox {
    using QComboBox::initStyleOption;
};

QStyleOptionComboBox comboOption(const QComboBox* combo)
{
    QStyleOptionComboBox opt;
    (combo->*(&ComboOption::initStyleOption))(&opt);
    if (combo->currentIndex() < 0 && !combo->placeholderText().isEmpty()) {
        opt.palette.setBrush(QPalette::ButtonText, opt.palette.placeholderText());
        opt.currentText = combo->placeholderText();
    }
    return opt;
}

// The text as it fits the field the style gives it (its padding and arrow aside).
QString elidedComboText(const QComboBox* combo, const QStyleOptionComboBox& opt)
{
    QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    // The icon takes room from the text: one 16 wide moves the left edge by 20.
    if (!opt.currentIcon.isNull())
        field.setLeft(field.left() + opt.iconSize.width() + 4);
    // The label is drawn a pixel in from each side.
    const int room = field.width() - 2;
    const QFontMetrics fm = combo->fontMetrics();
    // A field 100 wide leaves 98 for the text. qMax keeps the room from going negative in a field
    // narrower than its margins.
    return fm.horizontalAdvance(opt.currentText) <= room ? opt.currentText
                                                         : fm.elidedText(opt.currentText, Qt::ElideRight, qMax(0, room));
}
} // namespace

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The property is read here, at polish, so a class that paints its own label must set it
    // before then.
    if (qobject_cast<QComboBox*>(widget) && !widget->property("paintsOwnLabel").toBool())
        widget->installEventFilter(this);
}

void AppStyle::unpolish(QWidget* widget)
{
    if (qobject_cast<QComboBox*>(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool AppStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        auto* combo = qobject_cast<QComboBox*>(watched);
        // An editable drop-down shows its text in its own entry.
        if (combo && !combo->isEditable()) {
            paintComboBox(combo);
            // Stops the event here; otherwise QComboBox would paint its uncut label over this one.
            return true;
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

QString AppStyle::shownText(const QComboBox* combo)
{
    return elidedComboText(combo, comboOption(combo));
}

void AppStyle::paintComboBox(QComboBox* combo)
{
    QStylePainter painter(combo);
    painter.setPen(combo->palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    (combo->*(&ComboOption::initStyleOption))(&opt);
    // The frame and arrow are drawn from the plain option, so the placeholder's colour reaches
    // only the label.
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    opt = comboOption(combo);
    opt.currentText = elidedComboText(combo, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

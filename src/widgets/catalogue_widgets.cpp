/*
 * Builds the card, switch line and centring wrapper that forms are put together from, and reads
 * stored flags for them. The builders return widgets without a parent, so the caller owns each one
 * until it is placed in a layout or given a parent.
 */
#include "widgets/catalogue_widgets.h"

#include "ui/theme.h"

#include "widgets/form_frame.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QFrame* CatalogueWidgets::formCard(const QString& heading, QVBoxLayout** column)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("formCard"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(12);
    if (!heading.isEmpty()) {
        auto* title = new QLabel(heading, card);
        title->setObjectName(QStringLiteral("sectionHeading"));
        col->addWidget(title);
    }
    // The heading is already in the layout, so fields the caller adds land below it. Passing null
    // is allowed when the layout is not needed.
    if (column)
        *column = col;
    return card;
}


QWidget* CatalogueWidgets::statusSwitch(const QString& name, const QString& title, const QString& onText,
                                        const QString& offText, bool on, QCheckBox** box, const QString& offTone)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title, line);
    heading->setProperty("role", QStringLiteral("switchTitle"));
    auto* subtitle = new QLabel(on ? onText : offText, line);
    subtitle->setObjectName(name + QStringLiteral("Subtitle"));
    subtitle->setProperty("role", QStringLiteral("switchSubtitle"));
    Theme::setTone(subtitle, on ? QString() : offTone);
    texts->addWidget(heading);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* check = new QCheckBox(line);
    check->setObjectName(name);
    // The state is set before the signal is connected, so the slot does not run for it; that is
    // why the subtitle's first text and tone are set by hand above.
    check->setChecked(on);
    check->setCursor(Qt::PointingHandCursor);
    // Drawn as a switch (track and thumb) by the theme.
    check->setProperty("role", QStringLiteral("switch"));
    row->addWidget(check);
    // Using the subtitle as context ends the connection with it, and the texts are captured by
    // value because the caller's strings may be gone.
    QObject::connect(check, &QCheckBox::toggled, subtitle,
                     [subtitle, onText, offText, offTone](bool checked) {
                         subtitle->setText(checked ? onText : offText);
                         Theme::setTone(subtitle, checked ? QString() : offTone);
                     });
    if (box)
        *box = check;
    return line;
}

QWidget* CatalogueWidgets::centred(QWidget* inner, int maxWidth)
{
    auto* outer = new QWidget;
    auto* row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    inner->setMaximumWidth(maxWidth);
    row->addStretch(1);
    // The weights 1, 100 and 1 give nearly all the width to the inner widget until it reaches
    // maxWidth; after that the side stretches share the rest. With a maximum of 600 in a width of
    // 1000, about 200 remains on each side.
    row->addWidget(inner, 100);
    row->addStretch(1);
    return outer;
}

// Only an exact 1 counts among integers, so 2 is off. Text counts only as "1" and only with
// textOne, so "true" is off, as are null values and doubles.
bool CatalogueWidgets::isOn(const QVariant& value, bool textOne)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() == 1;
    case QMetaType::QString:
        return textOne && value.toString() == QLatin1String("1");
    default:
        return false;
    }
}


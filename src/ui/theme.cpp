/*
 * Turns the light or dark mode into colours, one application-wide style sheet and a palette.
 * `ThemeManager` holds the mode, the colour functions ask it afresh on each call, and
 * `appStyleSheet` and `apply` build on those functions. The sheet and the palette are snapshots:
 * after a change of mode `apply` has to run again, and a `QColor` kept from before still belongs
 * to the old mode. Single widgets are recoloured through a property that the sheet's selectors
 * match.
 */
#include "ui/theme.h"

#include "services/preferences.h"
#include "ui/app_style.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QWidget>

ThemeManager& ThemeManager::instance()
{
    static ThemeManager manager;
    return manager;
}

// Setting the mode already in force emits nothing. The new mode is stored before the signal goes
// out, so that a slot asking for colours gets the new ones. Neither the style sheet nor the stored
// preference is touched here.
void ThemeManager::setThemeMode(ThemeMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit themeModeChanged(mode);
}

// Without a stored preference the mode is light. The value goes through `setThemeMode`, so
// listeners connected beforehand hear of it if it differs from the current mode.
void ThemeManager::init()
{
    setThemeMode(Preferences::getBool(QString::fromLatin1(PrefKeys::isDarkMode)).value_or(false) ? ThemeMode::Dark
                                                                                                 : ThemeMode::Light);
}

bool Theme::isDark()
{
    return ThemeManager::instance().isDark();
}

QColor Theme::background()
{
    return isDark() ? Brand::darkBackground : Brand::lightBackground;
}

QColor Theme::surface()
{
    return isDark() ? Brand::darkSurface : QColor(Qt::white);
}

// Differs from `surface()` in dark mode only; in light mode both are white.
QColor Theme::card()
{
    return isDark() ? Brand::darkCard : QColor(Qt::white);
}

QColor Theme::textColor()
{
    return isDark() ? QColor(Qt::white) : Brand::text;
}

QColor Theme::mutedText()
{
    return isDark() ? Brand::faint : Brand::muted;
}

QColor Theme::border()
{
    // A translucent white lightens whatever lies beneath, so one value serves the background, the
    // surface and the card alike.
    return isDark() ? withAlpha(Qt::white, 0.10) : Brand::lightBorder;
}

QColor Theme::divider()
{
    return isDark() ? withAlpha(Qt::white, 0.10) : QColor(0xE0, 0xE0, 0xE0);
}

// Opacity runs from 0.0 to 1.0 here, while `translucent` takes 0 to 255: half is 0.5 here and
// about 128 there. The colour is taken by value, so a shared `Brand` constant passed in stays as
// it was.
QColor Theme::withAlpha(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

QColor Theme::translucent(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Writes the alpha as a whole number from 0 to 255, as the literal colours in the sheet do; solid
// white gives "rgba(255, 255, 255, 255)". `QColor::name()` in its default form would lose the
// alpha.
QString Theme::rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

namespace {

// The style sheet's groups of rules, each starting on a new line. Their placeholders are
// shared and filled once, in Theme::appStyleSheet: %1 background, %2 text, %3 field fill,
// %4 field border, %5 card fill, %6 card border, %7 pop-up fill, %8 muted text, %9 hover,
// %10 pressed, %11 scroll handle, %12 drop-down chevron, %13 switch off, %14 scroll handle
// hovered, %15 scroll bar thickness, %16 pill radius, %17 chip radius, %18 chip fill,
// %19 orange, %20 banner fill, %21 banner border, %22 red, %23 blue, %24 dark orange.

// The page backgrounds and the default text.
QString styleSheetBaseRules()
{
    // An `OverlayHost` is a `QDialog`, so the rule before it would fill it with the page
    // background and hide the window beneath. Both selectors weigh the same and the later one
    // wins, so the `OverlayHost` rule has to stay after the `QDialog` one.
    return QStringLiteral(R"(
QWidget { color: %2; font-size: 13px; }
QWidget#screenPage, QStackedWidget#navigator, QMainWindow, QDialog { background: %1; }
OverlayHost { background: transparent; border: none; })");
}

// Entries, drop-downs and their pop-up lists.
QString styleSheetFieldRules()
{
    // The error border comes after the focus border at equal weight, so a wrong entry stays red
    // while it has the focus. The right padding of 30px keeps the text clear of the 28px drop-down
    // area; it has to follow the general padding, which would otherwise reset it.
    return QStringLiteral(R"(
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QDateTimeEdit, QSpinBox, QDoubleSpinBox {
  background: %3; border: 1px solid %4; border-radius: 8px; padding: 7px 10px; color: %2;
  selection-background-color: #7BAE37;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QDateTimeEdit:focus {
  border: 1.5px solid #7BAE37;
}
QLineEdit[error="true"], QComboBox[error="true"] { border: 1.5px solid #EF4444; }
QLineEdit[role="deduction"] { color: #EF4444; font-weight: 700; }
QLabel#fieldError { color: #EF4444; font-size: 11px; }
QComboBox, QDateTimeEdit { padding-right: 30px; }
QComboBox[leadIcon="true"] { padding-left: 38px; }
QComboBox:editable, QComboBox:!editable, QComboBox::drop-down:editable, QComboBox:!editable:on { background: %3; }
QComboBox::drop-down, QDateTimeEdit::drop-down {
  subcontrol-origin: padding; subcontrol-position: center right; width: 28px;
  border: none; background: transparent;
}
QComboBox::down-arrow, QDateTimeEdit::down-arrow { image: url(%12); width: 12px; height: 12px; }
QComboBox::down-arrow:disabled, QDateTimeEdit::down-arrow:disabled { image: url(%12); }
QDateTimeEdit[calendarIcon="true"]::down-arrow { image: url(:/assets/images/controls/calendar.svg); width: 16px; height: 16px; }
QComboBox QAbstractItemView {
  background: %7; color: %2; border: 1px solid %6; border-radius: 8px; padding: 4px; outline: none;
  selection-background-color: rgba(123,174,55,60); selection-color: %2;
})");
}

// Cards, tabs and group boxes.
QString styleSheetCardAndTabRules()
{
    // An unselected tab has a transparent bottom border as thick as the green one of the selected
    // tab, so that choosing a tab does not shift its text.
    return QStringLiteral(R"(
QFrame#card { background: %5; border: 1px solid %6; border-radius: 12px; }
QFrame#card[currentYear="true"] { border: 2px solid #10B981; }
QTabWidget::pane { border: none; }
QTabBar { background: transparent; }
QTabBar::tab {
  background: transparent; color: %8; border: none; border-bottom: 2px solid transparent; padding: 10px 18px; font-weight: 600;
}
QTabBar::tab:selected { color: #7BAE37; border-bottom: 2px solid #7BAE37; }
QTabBar::tab:hover { background: %9; }
QGroupBox { border: 1px solid %4; border-radius: 8px; margin-top: 20px; padding: 12px 8px 8px 8px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px; padding: 0 4px; })");
}

// Push buttons in their variants, and tool buttons.
QString styleSheetButtonRules()
{
    // A variant's fill weighs as much as the plain `:disabled` rule and comes after it, so it wins
    // on a disabled button too. That is why orange has a `:disabled` rule of its own, whose two
    // conditions outweigh both.
    return QStringLiteral(R"(
QPushButton {
  background: #7BAE37; color: white; border: none; border-radius: 8px; padding: 8px 16px; font-weight: 600;
}
QPushButton:hover { background: #6E9C31; }
QPushButton:disabled { background: rgba(123,174,55,128); color: rgba(255,255,255,200); }
QPushButton[flat="true"], QToolButton { background: transparent; color: %2; }
QPushButton#dangerButton, QPushButton[variant="danger"] { background: #EF4444; color: white; }
QPushButton[variant="danger"]:hover { background: #DC2626; }
QPushButton[variant="orange"] { background: #F97316; color: white; }
QPushButton[variant="orange"]:hover { background: #EA580C; }
QPushButton[variant="orange"]:disabled { background: rgba(249,115,22,128); }
QPushButton[variant="emerald"] { background: #10B981; color: white; }
QPushButton[variant="emerald"]:hover { background: #059669; }
QPushButton[variant="muted"] { background: transparent; color: %8; }
QPushButton[variant="muted"]:hover { background: %9; }
QPushButton#textButton { background: transparent; color: #7BAE37; }
QPushButton[variant="text"] { background: transparent; color: %2; }
QPushButton[variant="text"]:hover { background: %9; }
QToolButton { border: none; border-radius: 8px; padding: 2px; }
QToolButton:hover { background: %9; }
QToolButton:pressed { background: %10; })");
}

// Tables, lists, their headers and the scroll bars.
QString styleSheetTableAndScrollRules()
{
    // The scroll handle keeps a 2px margin on either side, so it is drawn 4px thinner than the
    // bar, and its minimum length of 32px keeps it easy to grab on long lists. `QScrollArea >
    // QWidget > QWidget` reaches the scrolled widget inside the viewport but nothing deeper, so
    // cards on it keep their fill. The calendar's grid is excepted from the table frame by a
    // heavier, two-part selector.
    return QStringLiteral(R"(
QTableView, QTableWidget, QListView, QListWidget, QTreeView {
  background: %5; alternate-background-color: %1; border: 1px solid %6; border-radius: 12px;
  gridline-color: %6; color: %2; selection-background-color: rgba(123,174,55,50); selection-color: %2;
}
QCalendarWidget QTableView { border: none; border-radius: 0; }
QHeaderView { background: transparent; border: none; }
QHeaderView::section { background: %5; color: %8; border: none; border-bottom: 1px solid %6; padding: 8px; font-weight: 700; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { width: %15px; background: transparent; border: none; margin: 2px 0; }
QScrollBar:horizontal { height: %15px; background: transparent; border: none; margin: 0 2px; }
QScrollBar::handle:vertical { background: %11; border-radius: 4px; min-height: 32px; margin: 0 2px; }
QScrollBar::handle:horizontal { background: %11; border-radius: 4px; min-width: 32px; margin: 2px 0; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %14; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QAbstractScrollArea::corner { background: transparent; })");
}

// Menus and tool tips.
QString styleSheetMenuRules()
{
    return QStringLiteral(R"(
QMenuBar { background: %5; color: %2; }
QMenuBar::item:selected { background: rgba(123,174,55,40); }
QMenu { background: %7; color: %2; border: 1px solid %6; }
QMenu::item:selected { background: rgba(123,174,55,50); }
QToolTip { background: %7; color: %2; border: 1px solid %6; })");
}

// Check boxes drawn as switches.
QString styleSheetSwitchRules()
{
    // The indicator is a picture for each state. The off picture depends on the mode and comes in
    // through %13; the on pictures are the same in both modes. `:checked:disabled` has one
    // condition more than `:checked` and so wins over it.
    return QStringLiteral(R"(
QCheckBox[role="switch"] { spacing: 10px; background: transparent; }
QCheckBox[role="switch"]::indicator { width: 44px; height: 24px; image: url(%13); }
QCheckBox[role="switch"]::indicator:checked { image: url(:/assets/images/controls/switch_on.svg); }
QCheckBox[role="switch"]::indicator:checked:disabled { image: url(:/assets/images/controls/switch_on_disabled.svg); }
QLabel[role="switchTitle"] { font-weight: 600; background: transparent; border: none; }
QLabel[role="switchSubtitle"] { font-size: 12px; color: %8; background: transparent; border: none; })");
}

// Form cards and overlay panels.
QString styleSheetPanelRules()
{
    // A sheet lies along the bottom edge of the window, so its lower corners are square and its
    // lower border is left out. The object name in `QFrame#formCard QLabel` and
    // `QFrame#overlayPanel QLabel` outweighs a role selector: inside these frames a label keeps
    // the text style of its role but shows no fill or border.
    return QStringLiteral(R"(
QFrame#formCard { background: %5; border: 1px solid %6; border-radius: 12px; }
QFrame#formCard QLabel { border: none; background: transparent; }
QFrame#formCard[accent="orange"] { border: 2px solid #F97316; }
QLabel#sectionHeading { font-size: 16px; font-weight: 700; }
QFrame#overlayPanel { background: %7; border: 1px solid %6; border-radius: 16px; }
QFrame#overlayPanel[placement="sheet"] {
  border-top-left-radius: 24px; border-top-right-radius: 24px;
  border-bottom-left-radius: 0; border-bottom-right-radius: 0; border-bottom: none;
}
QFrame#overlayPanel QLabel { background: transparent; border: none; }
QFrame#overlayPanel QDialog { background: transparent; }
QLabel#dialogTitle { font-size: 18px; font-weight: 700; })");
}

// Pills, filter chips, toggles and field boxes.
QString styleSheetChipRules()
{
    // The pill's radius is half its height, which makes its ends half circles. For a toggle,
    // `:hover` follows `:checked` at equal weight: a checked toggle under the pointer takes the
    // hover fill but keeps its green text and border, which the hover rule does not set.
    return QStringLiteral(R"(
QWidget[role="pill"] { background: rgba(255,255,255,51); border-radius: %16px; }
QWidget[role="pill"] QLabel, QWidget[role="pill"] QPushButton { background: transparent; color: white; border: none; }
QPushButton[role="filterChip"] {
  background: %3; color: %2; border: 1px solid %4; border-radius: 18px; padding: 0 16px; font-weight: 600;
}
QPushButton[role="filterChip"]:checked { background: #7BAE37; color: white; border: 1px solid #7BAE37; }
QPushButton[role="toggle"] { background: %3; color: %8; border: 1px solid %4; border-radius: 8px; padding: 6px 10px; }
QPushButton[role="toggle"]:checked { background: rgba(123,174,55,40); color: #7BAE37; border: 1.5px solid #7BAE37; }
QPushButton[role="toggle"]:hover { background: %9; }
QPushButton[role="fieldBox"] {
  background: %3; color: %2; border: 1px solid %4; border-radius: 8px; padding: 8px 12px; text-align: left; font-weight: 600;
}
QPushButton[role="fieldBox"][empty="true"] { color: %8; font-weight: 400; })");
}

// Labels by role.
QString styleSheetLabelRules()
{
    // These rules match the `role` property when a widget is polished. A role set later on a
    // widget already shown needs the same polishing again that `setTone` does for a tone.
    return QStringLiteral(R"(
QLabel[role="muted"] { color: %8; background: transparent; }
QLabel[role="amount"] { color: #7BAE37; font-size: 24px; font-weight: 800; background: transparent; }
QLabel[role="title"] { font-size: 24px; font-weight: 700; background: transparent; }
QLabel[role="heading"] { font-size: 18px; font-weight: 700; background: transparent; }
QLabel[role="onDark"] { color: white; background: transparent; font-size: 15px; font-weight: 600; }
QLabel[role="chip"] {
  border-radius: %17px; padding: 0 14px; font-size: 12px; font-weight: 700; color: #7BAE37; background: %18;
}
QLabel[role="caption"] { font-size: 12px; font-weight: 600; color: %8; background: transparent; }
QLabel[role="figure"] { font-size: 18px; font-weight: 700; background: transparent; }
QLabel[role="bigFigure"] { font-size: 26px; font-weight: 900; background: transparent; })");
}

// Banners, info boxes and tones.
QString styleSheetToneRules()
{
    // This group stays last so that a tone wins over the text colour of a role: the selectors
    // weigh the same and the later one counts, so a label with role "muted" and tone "red" is red.
    // The tone names are those `toneColor` knows; a new tone belongs in both places.
    return QStringLiteral(R"(
QFrame[role="banner"] { border-radius: 8px; background: %20; border: 1px solid %21; }
QFrame[role="banner"] QLabel { font-weight: 600; color: %19; background: transparent; border: none; }
QFrame[role="infoBox"] { border-radius: 8px; background: rgba(123,174,55,20); border: 1px solid #7BAE37; }
QFrame[role="infoBox"] QLabel { background: transparent; border: none; }
QLabel[tone="red"], QLineEdit[tone="red"] { color: %22; }
QLabel[tone="green"], QLineEdit[tone="green"] { color: #7BAE37; }
QLabel[tone="blue"], QLineEdit[tone="blue"] { color: %23; }
QLabel[tone="orange"], QLineEdit[tone="orange"] { color: %19; }
QLabel[tone="darkOrange"], QLineEdit[tone="darkOrange"] { color: %24; }
QLabel[tone="amber"], QLineEdit[tone="amber"] { color: #F59E0B; }
QLabel[tone="emerald"], QLineEdit[tone="emerald"] { color: #10B981; }
QLabel[tone="indigo"], QLineEdit[tone="indigo"] { color: #6366F1; }
QLabel[tone="muted"], QLineEdit[tone="muted"] { color: %8; })");
}

} // namespace

// Builds the whole sheet for the mode in force at the call. The values are plain text once filled
// in, so the result does not follow a later change of mode.
QString Theme::appStyleSheet()
{
    const bool dark = isDark();
    const QString bg = rgba(background());
    const QString fg = rgba(textColor());
    // One fill for every entry and drop-down: the surface colour.
    const QString fieldBg = rgba(surface());
    const QString fieldBorder = dark ? rgba(withAlpha(Qt::white, 0.10)) : QStringLiteral("#E0E0E0");
    // Cards take `surface()`, not `card()`. In dark mode the card colour goes to the pop-ups
    // below, which sets them off from the cards they open over.
    const QString cardBg = rgba(surface());
    const QString cardBorder = dark ? rgba(withAlpha(Qt::white, 0.10)) : QStringLiteral("#EEEEEE");
    const QString popupBg = dark ? rgba(Brand::darkCard) : QStringLiteral("white");
    const QString muted = rgba(mutedText());
    // Hover and pressed are translucent tints, white in dark mode and the text colour in light
    // mode, so they show on any fill beneath; pressed is the stronger of the two.
    const QString hover = dark ? rgba(withAlpha(Qt::white, 0.08)) : rgba(withAlpha(Brand::text, 0.06));
    const QString pressed = dark ? rgba(withAlpha(Qt::white, 0.14)) : rgba(withAlpha(Brand::text, 0.10));
    // The scroll handle is the muted text colour at 45%, rising to 75% under the pointer or while
    // dragged.
    const QString handle = rgba(withAlpha(mutedText(), 0.45));
    const QString handleHover = rgba(withAlpha(mutedText(), 0.75));
    // The pictures bring their own colours, which a style sheet cannot change, so the mode chooses
    // the file.
    const QString chevron = dark ? QStringLiteral(":/assets/images/controls/chevron_dark.svg")
                                 : QStringLiteral(":/assets/images/controls/chevron_light.svg");
    const QString switchOff = dark ? QStringLiteral(":/assets/images/controls/switch_off_dark.svg")
                                   : QStringLiteral(":/assets/images/controls/switch_off_light.svg");
    const int bar = scrollBarThickness;
    // Each `arg` call fills the lowest numbers still open, so the order of the values is what ties
    // them to the placeholders: nine strings take %1 to %9, the next five %10 to %14, then one
    // each for %15 to %18, five for %19 to %23 and the last for %24. If a number vanished from all
    // the rules, each value from there on would slip to the next placeholder. The outer `QString`
    // makes sure `arg` is called on a string even where `+` yields a string builder.
    QString css = QString(styleSheetBaseRules()
                          + styleSheetFieldRules()
                          + styleSheetCardAndTabRules()
                          + styleSheetButtonRules()
                          + styleSheetTableAndScrollRules()
                          + styleSheetMenuRules()
                          + styleSheetSwitchRules()
                          + styleSheetPanelRules()
                          + styleSheetChipRules()
                          + styleSheetLabelRules()
                          + styleSheetToneRules()
                          + QLatin1Char('\n'))
                      .arg(bg, fg, fieldBg, fieldBorder, cardBg, cardBorder, popupBg, muted, hover)
                      .arg(pressed, handle, chevron, switchOff, handleHover)
                      .arg(bar)
                      .arg(pillHeight / 2)
                      .arg(chipHeight / 2)
                      .arg(dark ? rgba(withAlpha(Qt::white, 0.08)) : QStringLiteral("#F1F5F9"))
                      .arg(rgba(Brand::orange), rgba(withAlpha(Brand::orange, 0.12)), rgba(withAlpha(Brand::orange, 0.35)),
                           rgba(Brand::red), rgba(toneColor(QStringLiteral("blue"))))
                      .arg(rgba(toneColor(QStringLiteral("darkOrange"))));
    return css;
}

// For code that needs a tone as a colour instead of through the style sheet. Names are matched
// with their case, and an empty or unknown tone gives the normal text colour.
QColor Theme::toneColor(const QString& tone)
{
    if (tone == QLatin1String("red"))
        return Brand::red;
    if (tone == QLatin1String("green"))
        return Brand::green;
    // Dark mode has a lighter blue of its own, to stand out from the dark fills.
    if (tone == QLatin1String("blue"))
        return isDark() ? QColor(0x60, 0xA5, 0xFA) : Brand::blue;
    if (tone == QLatin1String("orange"))
        return Brand::orange;
    // A factor of 115 divides the brightness by 1.15, so a brightness of 230 would become 200.
    if (tone == QLatin1String("darkOrange"))
        return Brand::orange.darker(115);
    if (tone == QLatin1String("amber"))
        return Brand::amber;
    if (tone == QLatin1String("emerald"))
        return Brand::emerald;
    if (tone == QLatin1String("indigo"))
        return Brand::indigo;
    if (tone == QLatin1String("muted"))
        return mutedText();
    return textColor();
}

// Recolours a label or line edit through the sheet's `tone` selectors; an empty tone takes the
// colouring off again.
void Theme::setTone(QWidget* w, const QString& tone)
{
    // Polishing is costly, so an unchanged tone ends here. A property never set reads as an empty
    // string, so clearing a widget without a tone does nothing either.
    if (!w || w->property("tone").toString() == tone)
        return;
    // An invalid `QVariant` removes the dynamic property altogether, so that no tone selector
    // matches and the colour falls back to the other rules.
    w->setProperty("tone", tone.isEmpty() ? QVariant() : QVariant(tone));
    // A property selector is read when the widget is polished: polish again.
    w->style()->unpolish(w);
    w->style()->polish(w);
    // Asks for a repaint, since the new colour may leave the size unchanged and nothing else would
    // then redraw the widget.
    w->update();
}

// Brings the whole application to the current mode and can be called again after each change.
// Without a `QApplication`, as in a program without widgets, it does nothing.
void Theme::apply()
{
    auto* app = qobject_cast<QApplication*>(QApplication::instance());
    if (!app)
        return;
    // The application takes ownership of the style. It is set before the palette because a new
    // style may bring its own standard palette, which `setPalette` then replaces.
    app->setStyle(new AppStyle);
    // The palette serves what the sheet does not reach: widgets without a matching rule and code
    // that paints with palette colours. `setColor` without a group sets active, inactive and
    // disabled alike, so the palette itself does not grey out disabled text.
    QPalette p;
    const bool dark = isDark();
    p.setColor(QPalette::Window, background());
    p.setColor(QPalette::WindowText, textColor());
    p.setColor(QPalette::Base, dark ? Brand::darkSurface : QColor(Qt::white));
    p.setColor(QPalette::AlternateBase, background());
    p.setColor(QPalette::Text, textColor());
    p.setColor(QPalette::Button, dark ? Brand::darkSurface : QColor(Qt::white));
    p.setColor(QPalette::ButtonText, textColor());
    p.setColor(QPalette::Highlight, Brand::green);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // The sheet has no rule for placeholder text, so its fainter colour is set here.
    p.setColor(QPalette::PlaceholderText, dark ? withAlpha(Qt::white, 0.30) : QColor(0xBD, 0xBD, 0xBD));
    p.setColor(QPalette::ToolTipBase, card());
    p.setColor(QPalette::ToolTipText, textColor());
    p.setColor(QPalette::Link, Brand::blue);
    app->setPalette(p);
    // Set last, so that the sheet is applied on top of the new style and palette.
    app->setStyleSheet(appStyleSheet());
}

// The gradient runs from the top left to the bottom right corner of `r`, so its slope and spread
// depend on the rectangle passed. Pass the whole area even when only a part is repainted, or the
// colours will not meet at the seams. The fill has square corners unless the painter is clipped.
void Theme::fillBrandGradient(QPainter& p, const QRect& r)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, Brand::greenDark);
    g.setColorAt(1, Brand::green);
    p.fillRect(r, g);
}

namespace {
class BrandGradientBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints the full `rect()` and leaves the event's region aside, which keeps the gradient in
    // place on a partial repaint; Qt clips the drawing to the region.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Theme::fillBrandGradient(p, rect());
    }
};
} // namespace

// The parent owns the box; without a parent it belongs to the caller. It has no layout of its own,
// so the caller adds one for its content.
QWidget* Theme::brandGradientBox(QWidget* parent)
{
    return new BrandGradientBox(parent);
}

/*
 * Turns the stored dark-mode preference into the colours, palette and style sheet of the
 * application. The theme manager holds the one mode, and the colour getters read it at call time,
 * so a colour kept from before a switch stays that of the old mode. A switch only emits a signal:
 * apply() has to run again to restyle, as the listener in MyApp makes it do. The brand gradient
 * does not depend on the mode.
 */
#include "app/theme.h"

#include "services/preferences.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

ThemeManager& ThemeManager::instance()
{
    static ThemeManager manager;
    return manager;
}

void ThemeManager::setThemeMode(ThemeMode mode)
{
    // The signal goes out on a real change only, so the costly restyling of all widgets does not
    // run for nothing.
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit themeModeChanged(mode);
}

void ThemeManager::init()
{
    // An absent preference counts as light. main() calls this before MyApp exists, so the first
    // styling does not hang on the signal: MyApp's constructor calls Theme::apply() itself.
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
    // Thin white lets the colour beneath show through, so one value serves on the dark page,
    // surface and card alike.
    return isDark() ? withAlpha(Qt::white, 0.10) : Brand::lightBorder;
}

QColor Theme::divider()
{
    return isDark() ? withAlpha(Qt::white, 0.10) : QColor(0xE0, 0xE0, 0xE0);
}

QColor Theme::withAlpha(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

QString Theme::rgba(const QColor& c)
{
    // Alpha is written as 0 to 255, like the literals in the style sheet: opaque white gives
    // "rgba(255, 255, 255, 255)".
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString Theme::appStyleSheet()
{
    const bool dark = isDark();
    const QString bg = rgba(background());
    const QString fg = rgba(textColor());
    const QString fieldBg = dark ? rgba(Brand::darkSurface) : QStringLiteral("white");
    const QString fieldBorder = dark ? rgba(withAlpha(Qt::white, 0.10)) : QStringLiteral("#E0E0E0");
    const QString cardBg = dark ? rgba(Brand::darkSurface) : QStringLiteral("white");
    const QString cardBorder = dark ? rgba(withAlpha(Qt::white, 0.10)) : QStringLiteral("#EEEEEE");
    const QString popupBg = dark ? rgba(Brand::darkCard) : QStringLiteral("white");
    // The numbers follow the order of the arguments at the end: %1 page, %2 text, %3 and %4 field
    // fill and border, %5 and %6 card fill and border, %7 popups, %8 muted text. One arg() call
    // fills them all in a single pass, so a new colour goes last as %9, and a literal percent sign
    // before a digit would be taken for a place to fill.
    QString css = QStringLiteral(R"(
QWidget { color: %2; font-size: 13px; }
QWidget#screenPage, QStackedWidget#navigator, QMainWindow, QDialog { background: %1; }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QDateEdit, QSpinBox, QDoubleSpinBox {
  background: %3; border: 1px solid %4; border-radius: 8px; padding: 7px 10px; color: %2;
  selection-background-color: #7BAE37;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QDateEdit:focus {
  border: 1.5px solid #7BAE37;
}
QLineEdit[error="true"], QComboBox[error="true"] { border: 1.5px solid #EF4444; }
QLabel#fieldError { color: #EF4444; font-size: 11px; }
QComboBox QAbstractItemView { background: %7; color: %2; selection-background-color: rgba(123,174,55,60); }
QFrame#card { background: %5; border: 1px solid %6; border-radius: 12px; }
QPushButton {
  background: #7BAE37; color: white; border: none; border-radius: 8px; padding: 8px 16px; font-weight: 600;
}
QPushButton:hover { background: #6E9C31; }
QPushButton:disabled { background: rgba(123,174,55,128); color: rgba(255,255,255,200); }
QPushButton[flat="true"], QToolButton { background: transparent; color: %2; }
QPushButton#dangerButton { background: #EF4444; color: white; }
QPushButton#textButton { background: transparent; color: #7BAE37; }
QTableView, QTableWidget, QListView, QListWidget, QTreeView {
  background: %5; alternate-background-color: %1; border: 1px solid %6; border-radius: 12px;
  gridline-color: %6; color: %2; selection-background-color: rgba(123,174,55,50); selection-color: %2;
}
QHeaderView::section { background: %5; color: %8; border: none; border-bottom: 1px solid %6; padding: 8px; font-weight: 700; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QMenuBar { background: %5; color: %2; }
QMenuBar::item:selected { background: rgba(123,174,55,40); }
QMenu { background: %7; color: %2; border: 1px solid %6; }
QMenu::item:selected { background: rgba(123,174,55,50); }
QToolTip { background: %7; color: %2; border: 1px solid %6; }
)")
                      .arg(bg, fg, fieldBg, fieldBorder, cardBg, cardBorder, popupBg, rgba(mutedText()));
    return css;
}

void Theme::apply()
{
    auto* app = qobject_cast<QApplication*>(QApplication::instance());
    if (!app)
        return;
    // Fusion draws with the palette set below, which some native styles partly ignore. The
    // application takes ownership of the style.
    app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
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
    p.setColor(QPalette::PlaceholderText, dark ? withAlpha(Qt::white, 0.30) : QColor(0xBD, 0xBD, 0xBD));
    p.setColor(QPalette::ToolTipBase, card());
    p.setColor(QPalette::ToolTipText, textColor());
    p.setColor(QPalette::Link, Brand::blue);
    app->setPalette(p);
    // The sheet carries its colours as fixed text and does not follow the palette, so each switch
    // has to build and set it anew.
    app->setStyleSheet(appStyleSheet());
}

void Theme::fillBrandGradient(QPainter& p, const QRect& r)
{
    // The gradient runs between the corners of r itself, so it spans the whole box at any size or
    // offset.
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
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Theme::fillBrandGradient(p, rect());
    }
};
} // namespace

QWidget* Theme::brandGradientBox(QWidget* parent)
{
    return new BrandGradientBox(parent);
}

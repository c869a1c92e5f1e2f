#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QPainter;
class QRect;
class QWidget;

// Brand colours and the two themes. Screens ask Theme for colours; none
// hard-codes its own palette.
namespace Brand {
inline const QColor green{0x7B, 0xAE, 0x37};
inline const QColor greenDark{0x62, 0x8B, 0x2C}; // start of the brand gradient
inline const QColor blue{0x25, 0x63, 0xEB};
inline const QColor amber{0xF5, 0x9E, 0x0B};
inline const QColor red{0xEF, 0x44, 0x44};
inline const QColor emerald{0x10, 0xB9, 0x81};
inline const QColor indigo{0x63, 0x66, 0xF1};
inline const QColor orange{0xF9, 0x73, 0x16};
inline const QColor teal{0x00, 0x96, 0x88}; // purchase orders
inline const QColor text{0x0F, 0x17, 0x2A};
inline const QColor muted{0x64, 0x74, 0x8B};
inline const QColor faint{0x94, 0xA3, 0xB8};
inline const QColor lightBackground{0xF8, 0xFA, 0xFC};
inline const QColor darkBackground{0x0A, 0x0F, 0x1C};
inline const QColor darkSurface{0x14, 0x1B, 0x2D};
inline const QColor darkCard{0x1E, 0x29, 0x3B};
inline const QColor lightBorder{0xE2, 0xE8, 0xF0};
inline const QColor snackDefault{0x32, 0x32, 0x32};
inline const QColor paleSlate{0xF1, 0xF5, 0xF9};   // a disabled field, a hovered row, pale bars
inline const QColor slateHandle{0xCB, 0xD5, 0xE1}; // a pick-list's scroll handle
inline const QColor focusDark{0x60, 0xA5, 0xFA};   // the focus ring on the dark theme
inline const QColor deepAmber{0xB4, 0x53, 0x09};   // amber text on a light card
// A notice's ground where its text is white: the brand's colours deepened so
// that white reads at 4.5:1 or more (on the brand's own it reads at 2.5 to 3.8).
inline const QColor noticeGreen{0x55, 0x7A, 0x24};
inline const QColor noticeEmerald{0x04, 0x78, 0x57};
inline const QColor noticeOrange{0xC2, 0x41, 0x0C};
inline const QColor noticeRed{0xDC, 0x26, 0x26};
inline const QColor grey{0x75, 0x75, 0x75};        // a figure that moves no tax
inline const QColor paleGreen{0x4A, 0xDE, 0x80};   // a figure on a dark green band
inline const QColor paperEdge{0xBD, 0xBD, 0xBD};   // the edge of a previewed page
inline const QColor shadow{0, 0, 0};               // drop shadows, at the alpha each is drawn with
inline const QColor scrim{0, 0, 0, 138};           // behind a dialog, a sheet or the open drawer
} // namespace Brand

enum class ThemeMode { Light, Dark };

// The program-wide theme mode, set once at start-up from isDarkMode.
class ThemeManager : public QObject {
    Q_OBJECT
public:
    static ThemeManager& instance();
    ThemeMode themeMode() const { return m_mode; }
    bool isDark() const { return m_mode == ThemeMode::Dark; }
    void setThemeMode(ThemeMode mode);
    // Reads isDarkMode (absent counts as false) and applies the mode.
    void init();

signals:
    void themeModeChanged(ThemeMode mode);

private:
    ThemeManager() = default;
    ThemeMode m_mode = ThemeMode::Light;
};

namespace Theme {
// Sizes the style sheet draws with; a pill or chip must be exactly this high
// for its ends to be round (a corner radius above half the height is dropped).
inline constexpr int scrollBarThickness = 8;
inline constexpr int pillHeight = 32; // the header's layout switch
inline constexpr int chipHeight = 28; // the financial-year chip
bool isDark();
QColor background();      // page background
QColor surface();         // cards, dialogs
QColor card();            // dark: 0xFF1E293B for dialogs and drop-downs
QColor textColor();
QColor mutedText();
QColor border();          // hairline border of cards
QColor divider();         // dividers and sidebar hairline
QString rgba(const QColor& c); // "rgba(r, g, b, a)" for style sheets
QColor withAlpha(QColor c, double opacity);
// `c` at `alpha` out of 255, for shadows and shades whose alpha is a whole number.
QColor translucent(QColor c, int alpha);
// The colour the style sheet gives a tone ("red", "green", "blue", "orange",
// "darkOrange", "amber", "emerald", "indigo", "muted"; any other: the text colour).
QColor toneColor(const QString& tone);
// Colours a label's (or an entry's) text with a tone of the style sheet and
// restyles it at once; an empty tone gives back the plain text colour. The
// sheet sets every widget's colour, so a palette colour never shows.
void setTone(QWidget* w, const QString& tone);
// The style sheet of the whole application for the current mode.
QString appStyleSheet();
// Applies palette and style sheet to the application.
void apply();
// The brand gradient, dark green at the top left to green at the bottom right.
void fillBrandGradient(QPainter& p, const QRect& r);
// A plain widget painted with the brand gradient.
QWidget* brandGradientBox(QWidget* parent = nullptr);
} // namespace Theme

#pragma once

#include <QColor>
#include <QList>
#include <Qt>

#include <functional>

class QApplication;
class QEvent;
class QKeyEvent;
class QPushButton;
class QWidget;

// Keyboard use of every screen, form, sheet and dialog, in one place:
// - Tab and Shift+Tab follow the reading order of what is shown (panel by
//   panel, row by row, left to right), whatever order the widgets were made in,
//   and stay inside an open dialog or sheet;
// - the widget holding keyboard focus wears a ring drawn over its surroundings,
//   so nothing about its unfocused look changes;
// - a closed drop-down, spin box or date field takes the wheel only while it has
//   the focus; otherwise the wheel scrolls the page beneath it.
namespace KeyboardNav {
void install(QApplication& app);

// The widget Tab moves within for `w`: the open modal dialog holding it, else its window.
QWidget* scopeOf(QWidget* w);
// Whether Tab stops at `w` (takes focus by Tab, enabled, shown, no proxy, not a scroll frame).
bool isTabStop(const QWidget* w);
// A button of a choose-one group other than the chosen one: no tab stop (the arrows move within the group).
bool otherThanTheChosen(const QWidget* w);
// The tab stops of `scope` in reading order: the children of each widget are
// ordered by their place (rows top to bottom, left to right within a row),
// each child's own stops kept together where it stands.
QList<QWidget*> readingOrder(QWidget* scope);
// Tab reaches `w` after every other stop of its parent, wherever it stands
// (a row's remove button after the row's entries: digits typed for the
// quantity never land on it, nor Enter).
void setTabLast(QWidget* w);
bool isTabLast(const QWidget* w);
// Tab and Shift+Tab coming from outside `area` land on its stop marked as
// its entry (setTabEntry), else on its first stop: a side menu is entered at
// the row of the screen shown, never at its far end (its Secure Logout).
void setTabEntryArea(QWidget* area);
void setTabEntry(QWidget* w, bool entry);
// Moves the focus to the next (or previous) stop of the focus widget's scope;
// false when there is none. From a widget that is no stop itself (a screen
// just shown holds the focus so that keys reach it) the focus goes to the
// first (or last) stop inside it: Shift+Tab on a page stays in the page.
bool moveFocus(bool forward);
// Gives `w` the focus and scrolls every page holding it to show it (again
// once the layout has placed a widget just made).
void focusAndShow(QWidget* w, Qt::FocusReason reason = Qt::OtherFocusReason);
// Gives the focus back to `to`, what opened a form or dialog that closed.
// Where `to` is hidden for a while on its shown screen (a register's table
// behind its spinner while it reloads), the focus waits on the nearest shown
// widget holding it and goes to `to` once it shows, unless it moved on
// meanwhile. Nothing where `to` is gone or its screen is not the one shown.
void returnFocus(QWidget* to);
// A row just made by an "Add" button takes the focus in `field`, its first
// field: the row is shown now rather than when the layout gets round to it.
void focusAdded(QWidget* field);
// Once `area` shows, the focus goes where it opens (openingStop), unless it
// is already inside (a form opened starts at its first field). Only where the
// keyboard handling is installed.
void focusFirstIn(QWidget* area);
// Keys typed while `area` (a screen, form, sheet or dialog) opens wait
// until it is ready: its loads answered (those inside it, and every load
// started in its window while it waits, wherever it starts) and the focus
// given inside it (where its own code gives none, to screenStart). An input
// method's text waits among them, in order. Then they go on in order, each
// to the focus of its moment; a key that opens something else starts a new
// wait, which takes over the keys after it. The keys are the opening's: a
// click before it is ready leaves them untaken, and the keys of an area
// closed meanwhile reach nothing. The wait ends after a few seconds at
// most; then the keys go on only to a field of the area holding the focus,
// else they are not taken and a notice tells the clerk so.
// Only where the keyboard handling is installed and the window shows.
void holdTypedKeys(QWidget* area);
// As holdTypedKeys, for an opening that starts from the event loop (a menu's
// action run once the menu has closed): the keys also wait for its turn.
void holdTypedKeysForOpening(QWidget* from);
// Sends a held key or input-method event on in `window` as the window system
// would: a key through the window (to the focus of that moment, or an open
// menu), input-method text to the focus.
void sendTyped(QWidget* window, QEvent* e);
// Whether `w` is marked by setStartStop, or by setFigure.
bool isStartStop(const QWidget* w);
bool isFigure(const QWidget* w);
// Marks `w` as where its screen starts once opened (a register's table, the
// till's search), ahead of the fields before it.
void setStartStop(QWidget* w);
// Where a screen just opened starts: its stop marked by setStartStop, else
// its figure, else its first field in reading order; none (never a button)
// for a screen without one.
QWidget* screenStart(QWidget* screen);
// Whether `w` is a field a clerk fills by keys: an entry or text box that is
// not read-only, a number or date box, a drop-down, a pick box or date field
// (which a typed character opens), a calendar.
bool isField(const QWidget* w);
// Where the focus goes as `area` (a dialog, sheet or form) opens, so what is
// typed at once lands somewhere: its figure (setFigure), else its first field
// in reading order, else its default action (defaultAction), else its first
// stop other than a close button; none when it has no stop. Never the close
// button or another header button while there is a field to type in.
QWidget* openingStop(QWidget* area);
// Marks `entry` as the figure its dialog or form is there for (the amount to
// pay, the cash in the drawer): it opens with the focus in that entry rather
// than at its first stop, so the figure typed is the one acted on.
void setFigure(QWidget* entry);
// Marks a button that opens a calendar (a date field) as a pick field for
// the keys; a typed character does not open it, as a date has no search.
void setDatePicker(QWidget* w);
// The first entry marked as a figure among the stops of `area`, else none.
QWidget* figureIn(QWidget* area);
// Gives `w` the focus as a dialog or form opens at it: an entry's text is
// selected, so what is typed replaces the figure shown instead of joining it.
void focusToType(QWidget* w);
// A picker's keys: Enter, F4 and Alt+Down open it (`open`), as a click does;
// a typed character opens it and becomes the start of its search. True when
// the key was taken.
bool pickerKey(QWidget* picker, QKeyEvent* e, const std::function<void()>& open);

// What Enter does in `dialog` where the focused widget leaves it: the button
// set as default, else the last action button in reading order that neither
// cancels, closes, deletes nor picks; none when there is no such button.
QPushButton* defaultAction(QWidget* dialog);
// Whether the focused entry acts on Enter itself (moves on, saves), so the dialog adds nothing.
bool entryAnswersEnter(const QWidget* focus);

// The ring's colour in the current theme.
QColor ringColour();
} // namespace KeyboardNav

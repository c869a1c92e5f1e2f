#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QVBoxLayout;
class QPushButton;
class QWidget;

namespace Dialogs {
// Lower camel case of a button text, used as its objectName ("Secure Login" -> "secureLogin").
QString objectNameFor(const QString& text);

// The row that ends a dialog: a stretch, then "Cancel" (objectName "cancel",
// the plain text look) and the confirm button named `confirmName`, both made
// in `parent`. Without autoDefault neither button takes Enter for itself.
struct ButtonRow {
    QHBoxLayout* layout;
    QPushButton* cancel;
    QPushButton* confirm;
};
ButtonRow buttonRow(QWidget* parent, const QString& confirmText, const QString& confirmName, bool autoDefault = true);

// The column of a small dialog's panel, opened by its heading (objectName
// "dialogTitle"): the margins and spacing every such dialog shares.
QVBoxLayout* titledColumn(QWidget* panel, const QString& title);

// How a question looks beyond its texts: an icon before the title (a
// Material icon name; none when empty) in its colour, and the confirm
// button's variant of the theme ("orange", "emerald"; empty: green, or red
// when destructive), and Cancel's ("muted" grey; empty: plain text).
struct ConfirmLook {
    QString icon{};
    QColor iconColour{};
    QString confirmVariant{};
    QString cancelVariant{};
    // Cancel's text in place of "Cancel" (its objectName follows the text).
    QString cancelText{};
};

// A modal question with "Cancel" (answers false) and a confirm button (answers
// true; red when destructive). Closing it any other way answers false.
// Returns at once; `answer` runs when the dialog closes. A destructive
// answer (one that throws work away) is taken only by a click or by its own
// key, Alt and its underlined letter (the first unless `confirmText` marks
// one with '&'): Tab, Shift+Tab and Enter stay on Cancel.
QDialog* confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
                 bool destructive, std::function<void(bool)> answer, const ConfirmLook& look = {});
} // namespace Dialogs

#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QWidget;
class QDialog;

namespace Dialogs {
// Lower camel case of a button text, used as its objectName ("Secure Login" -> "secureLogin").
QString objectNameFor(const QString& text);

// How a question looks beyond its texts: an icon before the title (a
// Material icon name; none when empty) in its colour, and the confirm
// button's variant of the theme ("orange", "emerald"; empty: green, or red
// when destructive), and Cancel's ("muted" grey; empty: plain text).
struct ConfirmLook {
    QString icon{};
    QColor iconColour{};
    QString confirmVariant{};
    QString cancelVariant{};
};

// A modal question with "Cancel" (answers false) and a confirm button (answers
// true; red when destructive). Closing it any other way answers false.
// Returns at once; `answer` runs when the dialog closes.
QDialog* confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
                 bool destructive, std::function<void(bool)> answer, const ConfirmLook& look = {});
} // namespace Dialogs

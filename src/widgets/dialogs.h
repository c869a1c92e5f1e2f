#pragma once

#include <QString>

#include <functional>

class QWidget;
class QDialog;

namespace Dialogs {
// Lower camel case of a button text, used as its objectName ("Secure Login" -> "secureLogin").
QString objectNameFor(const QString& text);

// A modal question with "Cancel" (answers false) and a confirm button (answers
// true; red when destructive). Closing it any other way answers false.
// Returns at once; `answer` runs when the dialog closes.
QDialog* confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
                 bool destructive, std::function<void(bool)> answer);
} // namespace Dialogs

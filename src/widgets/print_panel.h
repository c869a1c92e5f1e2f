#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The panel the system print dialog is drawn on (`PrintDialog::open`), over
// the window's dimmed backdrop as every dialog of the program.
namespace PrintPanel {
// Opens a panel titled `title` over the window of `parent` with the dialog
// that `content` builds on it; the panel closes as that dialog finishes.
void present(QWidget* parent, const QString& title, const std::function<QDialog*(QWidget* panel)>& content);
} // namespace PrintPanel

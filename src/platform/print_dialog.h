#pragma once

#include <QString>

#include <functional>

class QDialog;
class QPrinter;
class QWidget;

// The system print dialog for one A4 job. The user prints or saves the job
// as a PDF file there; `paint` draws the pages onto the printer the dialog
// set up. Returns at once; nothing is answered when the dialog closes.
namespace PrintDialog {

using Paint = std::function<void(QPrinter& printer)>;

// The window pieces this layer does not draw, given from above at start:
// `present` shows the dialog that `content` builds on a panel titled `title`
// over the window of `parent` (the panel closes as the dialog finishes);
// `tell` shows a failure to the user.
struct Frame {
    std::function<void(QWidget* parent, const QString& title, const std::function<QDialog*(QWidget* panel)>& content)>
        present;
    std::function<void(QWidget* parent, const QString& text)> tell;
};
void setFrame(Frame frame);

// Throws std::runtime_error when no printer can be set up.
void open(QWidget* parent, const QString& jobName, Paint paint);

// Tests: run in place of the dialog, with the printer already set up.
void setRunnerForTests(std::function<void(QPrinter& printer, const Paint& paint)> runner);

} // namespace PrintDialog

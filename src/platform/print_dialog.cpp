/*
 * Prepares an A4 printer and passes it either to a test runner or to the system print dialog,
 * built on a panel the upper layer supplies. The runner and the frame are kept in function-local
 * statics, so setFrame must have run before open is called without a runner: calling an empty
 * std::function throws. The caller's paint runs in open itself under a runner, otherwise when the
 * user accepts the dialog.
 */
#include "platform/print_dialog.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
#include <stdexcept>

namespace {
std::function<void(QPrinter&, const PrintDialog::Paint&)>& runner()
{
    static std::function<void(QPrinter&, const PrintDialog::Paint&)> f;
    return f;
}
PrintDialog::Frame& frame()
{
    static PrintDialog::Frame f;
    return f;
}
} // namespace

namespace PrintDialog {

void setRunnerForTests(std::function<void(QPrinter&, const Paint&)> f)
{
    runner() = std::move(f);
}

void setFrame(Frame f)
{
    frame() = std::move(f);
}

void open(QWidget* parent, const QString& jobName, Paint paint)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setCreator(QStringLiteral("Kestro ERP"));
    if (!printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                            QPageLayout::Point)))
        printer->setPageSize(QPageSize(QPageSize::A4));
    // Full page puts the painter's origin at the paper's corner, so paint lays out its own
    // margins.
    printer->setFullPage(true);
    if (runner()) {
        runner()(*printer, paint);
        return;
    }
    // The system's print dialog drawn on the panel given from above, as
    // every dialog of the program.
    QPointer<QWidget> owner(parent);
    const QString title = QStringLiteral("Print ") + jobName;
    frame().present(parent, title, [printer, paint, owner, title](QWidget* panel) {
        auto* dialog = new QPrintDialog(printer.get(), panel);
        // Plain widget flags make the dialog a child inside the panel instead of a separate
        // window.
        dialog->setWindowFlags(Qt::Widget);
        dialog->setWindowTitle(title);
        // The captured shared_ptr keeps the printer alive after open returns, since QPrintDialog
        // holds only a raw pointer to it.
        QObject::connect(dialog, &QDialog::accepted, dialog, [printer, paint, owner] {
            try {
                paint(*printer);
            } catch (const std::exception& e) {
                if (owner)
                    frame().tell(owner, QStringLiteral("Error downloading: ") + QString::fromUtf8(e.what()));
            }
        });
        return dialog;
    });
}

} // namespace PrintDialog

#include "platform/print_dialog.h"

#include "widgets/notice.h"
#include "widgets/overlay_host.h"

#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {
std::function<void(QPrinter&, const PrintDialog::Paint&)>& runner()
{
    static std::function<void(QPrinter&, const PrintDialog::Paint&)> f;
    return f;
}
} // namespace

namespace PrintDialog {

void setRunnerForTests(std::function<void(QPrinter&, const Paint&)> f)
{
    runner() = std::move(f);
}

void open(QWidget* parent, const QString& jobName, Paint paint)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setCreator(QStringLiteral("Kestro ERP"));
    if (!printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                            QPageLayout::Point)))
        printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
    if (runner()) {
        runner()(*printer, paint);
        return;
    }
    // The system's print dialog drawn on a panel over the window's dimmed
    // backdrop, as every dialog of the program; it closes the panel with it.
    auto* host = new OverlayHost(parent, {.maxWidth = 760, .closeOnBackdrop = false});
    host->setObjectName(QStringLiteral("printDialog"));
    host->setWindowTitle(QStringLiteral("Print ") + jobName);
    auto* lay = new QVBoxLayout(host->panel());
    lay->setContentsMargins(16, 20, 16, 16);
    auto* heading = new QLabel(host->windowTitle(), host->panel());
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setContentsMargins(8, 0, 8, 0);
    heading->setWordWrap(true);
    lay->addWidget(heading);
    auto* dialog = new QPrintDialog(printer.get(), host->panel());
    dialog->setWindowFlags(Qt::Widget);
    dialog->setWindowTitle(host->windowTitle());
    lay->addWidget(dialog);
    QObject::connect(dialog, &QDialog::finished, host, &QDialog::done);
    QPointer<QWidget> owner(parent);
    QObject::connect(dialog, &QDialog::accepted, dialog, [printer, paint, owner] {
        try {
            paint(*printer);
        } catch (const std::exception& e) {
            if (owner)
                Notice::show(owner, QStringLiteral("Error downloading: ") + QString::fromUtf8(e.what()));
        }
    });
    host->open();
    dialog->open();
}

} // namespace PrintDialog

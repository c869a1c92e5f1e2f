#include "platform/print_dialog.h"

#include "widgets/notice.h"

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
    auto* dialog = new QPrintDialog(printer.get(), parent ? parent->window() : nullptr);
    dialog->setWindowTitle(QStringLiteral("Print ") + jobName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> owner(parent);
    QObject::connect(dialog, &QDialog::accepted, dialog, [printer, paint, owner] {
        try {
            paint(*printer);
        } catch (const std::exception& e) {
            if (owner)
                Notice::show(owner, QStringLiteral("Error downloading: ") + QString::fromUtf8(e.what()));
        }
    });
    dialog->open();
}

} // namespace PrintDialog

/*
 * Puts a dialog made by the caller on an overlay panel under a heading, and ties the two together
 * so that the end of the dialog ends the panel.
 */
#include "widgets/print_panel.h"

#include "ui/overlay_host.h"

#include <QLabel>
#include <QVBoxLayout>

namespace PrintPanel {

void present(QWidget* parent, const QString& title, const std::function<QDialog*(QWidget* panel)>& content)
{
    auto* host = new OverlayHost(parent, {.maxWidth = 760, .closeOnBackdrop = false});
    host->setObjectName(QStringLiteral("printDialog"));
    host->setWindowTitle(title);
    auto* lay = new QVBoxLayout(host->panel());
    lay->setContentsMargins(16, 20, 16, 16);
    auto* heading = new QLabel(host->windowTitle(), host->panel());
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setContentsMargins(8, 0, 8, 0);
    heading->setWordWrap(true);
    lay->addWidget(heading);
    QDialog* dialog = content(host->panel());
    lay->addWidget(dialog);
    // The result code goes along, so the panel ends with the code the inner dialog ended with.
    // `content` has to return a dialog, as it is used from here on.
    QObject::connect(dialog, &QDialog::finished, host, &QDialog::done);
    host->open();
    dialog->open();
}

} // namespace PrintPanel

/*
 * Asks for one picture through a dialog that does not block, or through a chooser set by tests,
 * and passes the result to a callback. Both ways answer later from the event loop and only while
 * the parent widget still exists.
 */
#include "platform/image_picker.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace {
// The chooser lives in a function-local static, created on first use; an empty one means that the
// real dialog is used.
ImagePicker::Chooser& testChooser()
{
    static ImagePicker::Chooser chooser;
    return chooser;
}
} // namespace

namespace ImagePicker {

QString imageFilter()
{
    return QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)");
}

void setChooserForTests(Chooser chooser)
{
    testChooser() = std::move(chooser);
}

void pickImage(QWidget* parent, Answer answer, int /*imageQuality*/)
{
    QPointer<QWidget> owner(parent);
    if (testChooser()) {
        const std::optional<QString> path = testChooser()();
        // Answer from the event loop, as the dialog would.
        QTimer::singleShot(0, [owner, answer, path] {
            if (owner && answer)
                answer(path);
        });
        return;
    }
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, QStringLiteral("Choose a picture"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), imageFilter());
    // The dialog deletes itself once closed, so nothing else has to keep or free it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // finished arrives for accepting and cancelling alike, so one handler covers both; an empty
    // selection counts as cancelled.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, owner, answer](int result) {
        if (!owner || !answer)
            return;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
            answer(files.first());
        else
            answer(std::nullopt);
    });
    dialog->open();
}

} // namespace ImagePicker

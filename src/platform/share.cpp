/*
 * Writes files to be shared into a private cache folder, shows them in a dialog built by a maker
 * from above, and copies them out or opens them in a viewer. Function-local statics hold the maker
 * and the test hooks; a hook that is set replaces the real dialog or viewer, and setting an empty
 * function brings the real one back. setDialog must come before shareFiles unless a presenter is
 * set. File and folder errors leave through fail() as std::runtime_error.
 */
#include "platform/share.h"

#include "services/print_document.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QDialog>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace {
std::function<void(const QStringList&, const QString&)>& presenter()
{
    static std::function<void(const QStringList&, const QString&)> f;
    return f;
}
std::function<QString(const QString&)>& saveTarget()
{
    static std::function<QString(const QString&)> f;
    return f;
}
std::function<bool(const QString&)>& opener()
{
    static std::function<bool(const QString&)> f;
    return f;
}
Share::DialogMaker& dialogMaker()
{
    static Share::DialogMaker f;
    return f;
}

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}
} // namespace

namespace Share {

QString fileNameFor(const QString& documentNumber)
{
    return PrintDocument::fileNameFor(documentNumber);
}

// Only the part after the last dot counts: "books.tar.gz" gives "GZ files (*.gz)".
QString saveFilterFor(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return QStringLiteral("All files (*)");
    return QStringLiteral("%1 files (*.%2)").arg(suffix.toUpper(), suffix);
}

QString folder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        fail(QStringLiteral("No cache folder for shared files"));
    const QString path = QDir(cache).filePath(QStringLiteral("shared"));
    if (!QDir().mkpath(path))
        fail(QStringLiteral("Cannot create the folder ") + path);
    // mkpath also succeeds on a folder that already exists, even through a symbolic link. The link
    // is refused here because the permission change below would follow it and alter a folder
    // elsewhere.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        fail(QStringLiteral("The folder for shared files is not a plain folder: ") + path);
    // Applied on each call, so a folder left with wider rights is narrowed before a file goes into
    // it.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        fail(QStringLiteral("Cannot make the folder private: ") + path);
    return path;
}

QString writeFile(const QString& fileName, const QByteArray& bytes)
{
    // The name is joined to the folder's path, so "../a.pdf" or ".." would lead out of it; an
    // empty name would give the folder itself.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.startsWith(QLatin1Char('.')))
        fail(QStringLiteral("Not a plain file name: ") + fileName);
    const QString path = QDir(folder()).filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    // Until commit() the bytes sit in a temporary file, so a short write is cancelled and an
    // earlier file of the same name stays whole.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        fail(file.errorString());
    }
    if (!file.commit())
        fail(file.errorString());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// With a presenter set, onClosed runs before this returns. Otherwise it hangs on the dialog's
// finished signal, which comes whether the dialog is accepted or rejected.
void shareFiles(QWidget* parent, const QStringList& files, const QString& text, std::function<void()> onClosed)
{
    if (presenter()) {
        presenter()(files, text);
        if (onClosed)
            onClosed();
        return;
    }
    QDialog* dialog = dialogMaker()(files, text, parent ? parent->window() : nullptr);
    // Nobody here keeps the pointer after open(), so the dialog has to delete itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (onClosed)
        QObject::connect(dialog, &QDialog::finished, dialog, [onClosed = std::move(onClosed)] { onClosed(); });
    dialog->open();
}

void setDialog(DialogMaker maker)
{
    dialogMaker() = std::move(maker);
}

void setPresenterForTests(std::function<void(const QStringList&, const QString&)> f)
{
    presenter() = std::move(f);
}

void setSaveTargetForTests(std::function<QString(const QString&)> f)
{
    saveTarget() = std::move(f);
}

void setOpenerForTests(std::function<bool(const QString&)> f)
{
    opener() = std::move(f);
}

// The source is opened first and read whole into memory, so a missing source leaves the target
// untouched, and the target is replaced only when commit() succeeds.
void copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        fail(out.errorString());
    const QByteArray bytes = in.readAll();
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        fail(out.errorString());
    }
    if (!out.commit())
        fail(out.errorString());
}

QString chooseCopyTarget(QWidget* parent, const QString& source)
{
    // Keeps the file's name and swaps its folder: "shared/Document_12.pdf" in the cache is
    // suggested as "Document_12.pdf" in the documents folder.
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QFileInfo(source).fileName());
    return saveTarget() ? saveTarget()(suggested)
                        : QFileDialog::getSaveFileName(parent, QStringLiteral("Save a copy"), suggested,
                                                       saveFilterFor(source));
}

bool openInViewer(const QString& path)
{
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace Share

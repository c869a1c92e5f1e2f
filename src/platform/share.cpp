#include "platform/share.h"

#include "services/print_document.h"
#include "widgets/dialogs.h"
#include "widgets/notice.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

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
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        fail(QStringLiteral("The folder for shared files is not a plain folder: ") + path);
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        fail(QStringLiteral("Cannot make the folder private: ") + path);
    return path;
}

QString writeFile(const QString& fileName, const QByteArray& bytes)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.startsWith(QLatin1Char('.')))
        fail(QStringLiteral("Not a plain file name: ") + fileName);
    const QString path = QDir(folder()).filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        fail(file.errorString());
    }
    if (!file.commit())
        fail(file.errorString());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void shareFiles(QWidget* parent, const QStringList& files, const QString& text, std::function<void()> onClosed)
{
    if (presenter()) {
        presenter()(files, text);
        if (onClosed)
            onClosed();
        return;
    }
    auto* dialog = new ShareDialog(files, text, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (onClosed)
        QObject::connect(dialog, &QDialog::finished, dialog, [onClosed = std::move(onClosed)] { onClosed(); });
    dialog->open();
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

} // namespace Share

ShareDialog::ShareDialog(const QStringList& files, const QString& text, QWidget* parent)
    : OverlayHost(parent, {.maxWidth = 520, .minWidth = 420}), m_files(files)
{
    setObjectName(QStringLiteral("shareDialog"));
    setWindowTitle(QStringLiteral("Share"));
    auto* lay = new QVBoxLayout(panel());
    lay->setContentsMargins(24, 20, 24, 16);
    lay->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Share Document"));
    heading->setObjectName(QStringLiteral("dialogTitle"));
    lay->addWidget(heading);
    auto* message = new QLabel(text);
    message->setObjectName(QStringLiteral("shareText"));
    message->setWordWrap(true);
    lay->addWidget(message);
    for (const QString& f : files) {
        auto* name = new QLabel(QStringLiteral("📄 ") + QFileInfo(f).fileName());
        name->setObjectName(QStringLiteral("sharedFile"));
        name->setToolTip(f);
        name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        lay->addWidget(name);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"));
    auto* save = new QPushButton(QStringLiteral("Save a copy…"));
    auto* open = new QPushButton(QStringLiteral("Open"));
    close->setObjectName(QStringLiteral("close"));
    save->setObjectName(QStringLiteral("saveACopy"));
    open->setObjectName(QStringLiteral("open"));
    open->setDefault(true);
    for (QPushButton* b : {close, save, open}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    lay->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] {
        try {
            const QString copy = saveCopy();
            if (!copy.isEmpty())
                Notice::show(this, QStringLiteral("Saved to ") + copy, NoticeKind::Success);
        } catch (const std::exception& e) {
            Notice::show(this, QStringLiteral("Error saving: ") + QString::fromUtf8(e.what()), NoticeKind::Error);
        }
    });
    connect(open, &QPushButton::clicked, this, [this] {
        if (!openFile())
            Notice::show(this, QStringLiteral("No program opens this file"), NoticeKind::Error);
    });
}

QString ShareDialog::saveCopy()
{
    if (m_files.isEmpty())
        return {};
    const QString source = m_files.first();
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QFileInfo(source).fileName());
    const QString target = saveTarget() ? saveTarget()(suggested)
                                        : QFileDialog::getSaveFileName(this, QStringLiteral("Save a copy"), suggested,
                                                                       Share::saveFilterFor(source));
    if (target.isEmpty())
        return {};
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
    return target;
}

bool ShareDialog::openFile()
{
    if (m_files.isEmpty())
        return false;
    if (opener())
        return opener()(m_files.first());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(m_files.first()));
}

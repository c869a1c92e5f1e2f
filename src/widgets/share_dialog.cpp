/*
 * Builds a dialog that lists the given files under a text and wires its buttons to closing, saving
 * and opening. The list is kept from construction, and both file actions use only its first entry,
 * however many are shown. saveCopy and openFile report by return value or exception, which the
 * button handlers turn into notices; a successful opening shows none there.
 */
#include "widgets/share_dialog.h"

#include "platform/share.h"
#include "ui/notice.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
        // The label carries the bare file name, so the full path here tells apart files of the
        // same name from different folders.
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
    // As the default button, Open answers Enter unless another button has the focus.
    open->setDefault(true);
    for (QPushButton* b : {close, save, open}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    lay->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] {
        // Around the copy's writing, which may throw: no future here.
        try {
            const QString copy = saveCopy();
            // An empty path means the choice was cancelled or there is no file to copy; neither is
            // reported.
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
    const QString target = Share::chooseCopyTarget(this, m_files.first());
    if (target.isEmpty())
        return {};
    // A failed copy leaves by exception, so the path is returned only after copyFile has come
    // back.
    Share::copyFile(m_files.first(), target);
    return target;
}

bool ShareDialog::openFile()
{
    // The empty check must come first: first() may not be called on an empty list.
    return !m_files.isEmpty() && Share::openInViewer(m_files.first());
}

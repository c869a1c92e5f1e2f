#pragma once

#include "ui/overlay_host.h"

#include <QStringList>

// The dialog the share action shows (`Share::shareFiles`), over the window's
// dimmed backdrop as every dialog of the program: the text, the files, and
// "Save a copy…" / "Open".
class ShareDialog : public OverlayHost {
    Q_OBJECT
public:
    ShareDialog(const QStringList& files, const QString& text, QWidget* parent = nullptr);

    QStringList files() const { return m_files; }
    // "Save a copy…": asks for a place and copies the first file there.
    // Answers the copy's path, empty when cancelled; throws on a failed copy.
    QString saveCopy();
    // "Open": the first file in the default viewer.
    bool openFile();

private:
    QStringList m_files;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// Sharing a file on a desktop that has no share sheet: the file is written
// into a private folder of ours, and a dialog shows it with the text and
// offers to save a copy elsewhere or open it in the default viewer.
namespace Share {

// "Document_" + the number keeping only [A-Za-z0-9._-] (others become "_"),
// without leading dots and at most 80 characters, + ".pdf"; "Document.pdf"
// when nothing of the number is left.
QString fileNameFor(const QString& documentNumber);

// The save-as dialog's filter for a shared file: its own suffix, upper-cased
// ("DB files (*.db)", "PDF files (*.pdf)"), or every file when it has none.
QString saveFilterFor(const QString& fileName);

// The folder for shared files under the per-user cache location, created
// with mode 0700 (and brought back to it). Throws std::runtime_error.
QString folder();

// Writes the bytes into the folder under `fileName` (a bare name), replacing
// an earlier file of that name. Returns the path; throws std::runtime_error.
QString writeFile(const QString& fileName, const QByteArray& bytes);

// Copies `source` over `target` whole. Throws std::runtime_error.
void copyFile(const QString& source, const QString& target);
// Asks where a copy of `source` goes (the save-as dialog over `parent`,
// starting in the documents folder); empty when cancelled.
QString chooseCopyTarget(QWidget* parent, const QString& source);
// Opens the file in the default viewer; false when no program opens it.
bool openInViewer(const QString& path);

// The dialog that shows shared files, given from above at start (the app's
// ShareDialog): this layer draws no dialog of its own.
using DialogMaker = std::function<QDialog*(const QStringList& files, const QString& text, QWidget* parent)>;
void setDialog(DialogMaker maker);

// Shows the files with the text (the dialog given above). Returns at once;
// `onClosed` runs once the share has closed (at once after a test presenter).
void shareFiles(QWidget* parent, const QStringList& files, const QString& text,
                std::function<void()> onClosed = {});

// Tests: answer in place of the dialog, the save-as dialog and the viewer.
void setPresenterForTests(std::function<void(const QStringList& files, const QString& text)> presenter);
void setSaveTargetForTests(std::function<QString(const QString& suggested)> chooser);
void setOpenerForTests(std::function<bool(const QString& path)> opener);

} // namespace Share

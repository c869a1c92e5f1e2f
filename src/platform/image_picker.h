#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The image picker: the user chooses one picture file. The answer is the
// file's full path, or nothing when the user cancels. Tests set a chooser
// that answers in place of the dialog.
namespace ImagePicker {

using Answer = std::function<void(const std::optional<QString>& path)>;
using Chooser = std::function<std::optional<QString>()>;

// Opens the file dialog over `parent` and returns at once; `answer` runs when
// it closes (not at all when `parent` is gone by then). imageQuality is kept
// for callers that ask for it: the file is used as it is, never re-encoded.
void pickImage(QWidget* parent, Answer answer, int imageQuality = 70);

// Replaces the dialog (an empty chooser restores it).
void setChooserForTests(Chooser chooser);

// The file-name filter of the dialog.
QString imageFilter();

} // namespace ImagePicker

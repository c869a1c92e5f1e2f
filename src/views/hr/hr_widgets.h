#pragma once

#include "ui/overlay_host.h"
#include "widgets/register_frame.h"

#include <atomic>
#include <memory>

#include <QString>

class QHBoxLayout;
class QPushButton;
class Spinner;
class QWidget;

// Small pieces the staff screens share.
namespace HrWidgets {

// A dialog at most maxWidth wide on a window at least 800 wide, else a
// bottom sheet along the window's foot.
OverlayHost::Options sheetOptions(const QWidget* anchor, int maxWidth, int maxHeight = 0);
bool isDialog(const QWidget* anchor);

// The heading line of a sheet: the title, and on a dialog a close button
// (named "close") that rejects the host.
QHBoxLayout* sheetHeading(OverlayHost* host, const QString& title, const QString& icon = {});

// A full-width green button that shows a small white spinner in place of
// its label while busy; named after its text.
QPushButton* busyButton(const QString& text, int height, Spinner** spinner);
void setBusy(QPushButton* button, Spinner* spinner, const QString& text, bool busy);

// A register loader running `load` on the database thread. A failure writes
// `debugPrefix` and the error to the console, sets `failed` and keeps the
// rows the register holds; a load that succeeds clears `failed`.
RegisterFrame::WholeRows guardedLoader(std::function<Rows(DatabaseHandle&)> load, const QString& debugPrefix,
                                       std::shared_ptr<std::atomic_bool> failed);

} // namespace HrWidgets

#pragma once

class QApplication;

// Lists, tables and scrolled pages scroll when dragged with the mouse, as
// with touch and trackpad. Text editors keep the mouse for selecting text.
namespace DragScrolling {
void install(QApplication& app);
} // namespace DragScrolling

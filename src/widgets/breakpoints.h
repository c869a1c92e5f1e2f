#pragma once

// The width rules of the layout, as pure functions.
namespace Breakpoints {
// Main layout: desktop shell at 900 or more, else the mobile shell.
constexpr bool isDesktopShell(double width) { return width >= 900.0; }
// Frame: 260-wide sidebar at 850 or more, else an overlay drawer; the branch
// switcher likewise opens as a dialog at 850 or more, else as a bottom sheet.
constexpr bool hasSidebar(double width) { return width >= 850.0; }
// Pick-list: a dialog at 800 or more, else a bottom sheet.
constexpr bool isDesktopPicker(double width) { return width >= 800.0; }
// Sign-in: the branding pane only above 800.
constexpr bool showsLoginBranding(double width) { return width > 800.0; }
constexpr int sidebarWidth = 260;
} // namespace Breakpoints

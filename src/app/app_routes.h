#pragma once

// What the app gives the layers below it at start, before any screen: the
// menu catalogue that the drawer and the menu bar show, the navigator's named
// destinations, and the dialogs of sharing and printing. A second call
// changes nothing.
namespace AppRoutes {
void install();
}

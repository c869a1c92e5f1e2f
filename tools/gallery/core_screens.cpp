#include "tools/gallery/gallery.h"

#include "views/core/splash_screen.h"

KESTRO_GALLERY({.name = "splash", .make = [] { return new SplashScreen(false); }, .waitMs = 1000});

#pragma once
// The DVD menu's painter (see disc/MenuPainting.h): QPainter on QImages. Needs a
// QGuiApplication (fonts).
#include "disc/MenuPainting.h"

const MenuPaintingApi* BuiltInMenuPainting();

// The entry points of the painter built as a module (trovik-menu-painting.so), looked up
// by name by the program that loads it.
inline constexpr char kMenuPaintingModule[] = "trovik-menu-painting.so";
inline constexpr char kMenuPaintingEntry[] = "TrovikMenuPainting";
inline constexpr char kMenuPaintingApplicationEntry[] = "TrovikMenuPaintingApplication";
using MenuPaintingEntryFn = const MenuPaintingApi* (*)();
class QCoreApplication;
// Makes the application object the painter needs (a QGuiApplication; the offscreen
// platform unless one is chosen). `argc` must outlive it.
using MenuPaintingApplicationFn = QCoreApplication* (*)(int* argc, char** argv);

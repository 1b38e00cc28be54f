#pragma once
// The pictures of the main window, drawn here rather than loaded: the tool
// bar's buttons, the result panes' tab icons, the parameter tree's images, the
// splash picture and the program's icon.
#include <QIcon>
#include <QList>
#include <QPixmap>

// A tool-bar picture by name ("new", "open", "save", "print", "single",
// "continuous", "stop", "about"); a null icon for an unknown name.
QIcon CommandIcon(const char* name);
// The tab icon of a result pane by its resource number (146, 147, 150, 184).
QIcon PaneIcon(int resource);
// The parameter tree's images, 16 pixels each (4 value lines, 5 groups).
QList<QIcon> TreeImages();
// The start-up picture, 439 x 255 pixels.
QPixmap SplashPicture();
// The program's icon: "orvalux.svg" of the program directory when it loads,
// else a drawn one.
QIcon ProgramIcon();

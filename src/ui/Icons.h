// The window's pictures, drawn for Tavrix with QPainter (no image files to load).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace tavrix {

QIcon MailIcon();     // Email_Btn: an envelope
QIcon HomeIcon();     // HomePage_Btn: a house
QIcon FolderIcon();   // OpenDir_Btn: an open folder
QIcon ExecuteIcon();  // Execute_Btn: two files and an arrow; a grey form when disabled
QIcon AppIcon();      // the program: a tag with a curved arrow

// The program's picture at Size x Size pixels: the one drawing behind AppIcon and the icons that
// the build installs into the icon theme.
QPixmap AppIconPixmap(int Size);

}  // namespace tavrix

// Sizing the window's client area to its controls, and scaling it with the desktop.
#pragma once

#include <QMargins>

class QScrollArea;
class QWidget;

namespace tavrix {

// Sizes Form's client area: its width becomes RightControl's right edge + RightMargin (+ that
// control's parent's Left when the parent is not Form), its height BottomControl's bottom edge +
// BottomMargin (+ the parent's Top likewise). Only one level of parent is added.
void FitClientToControls(QWidget* Form, QWidget* RightControl, QWidget* BottomControl,
                         int RightMargin, int BottomMargin);

// FitClientToControls with both margins equal to MarginControl's Left.
void FitClientWithMargin(QWidget* Form, QWidget* RightControl, QWidget* BottomControl,
                         QWidget* MarginControl);

// How much larger than designed the window is drawn: the font resolution over 96 dots per inch
// (QT_FONT_DPI, or a desktop that sets the font resolution without a scale of its own), times
// the desktop's font size over Qt's default of 9 points when it is larger. 1 at 96 dots per inch
// and the default font; a desktop scale (a device pixel ratio) is applied by Qt on top.
double FontScale(const QWidget* Form);

// Scales every geometry, fixed size and explicit pixel font below Form, and Form's own font, by
// Factor: the window designed at 96 dots per inch, drawn at another font resolution.
void ScaleLayout(QWidget* Form, double Factor);

// The margins that the window manager's frame adds around Form: the real ones once the window
// is framed; before, a guess from the style (a title bar and a border) that is rather too large
// than too small, so that a window sized before its frame is known still fits with it.
QMargins FrameMargins(const QWidget* Form);

// When Form (with its frame) does not fit the available area of its screen, puts everything it
// shows into a scroll area that fills a window made to fit. Pinned, when given, is kept out of
// the scroll area, in a strip at the bottom of the window, so that it stays in view. Returns the
// scroll area, or null when the window fits as it is.
QScrollArea* FitOnScreen(QWidget* Form, QWidget* Pinned = nullptr);

// Moves Form, frame included, inside the available area of its screen, and shrinks it (its page
// scrolls) when it is larger: for a window that the window manager framed after it was placed.
void KeepOnScreen(QWidget* Form, QWidget* Pinned = nullptr);

}  // namespace tavrix

// Sizing the window's client area to its controls.
#pragma once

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

}  // namespace tavrix

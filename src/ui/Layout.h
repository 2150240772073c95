// Sizing the window's client area to its controls.
#pragma once

class QWidget;

namespace tavrix {

// Client width := RightControl's right edge + RightMargin (+ its parent's Left when that parent
// is not Form); client height := BottomControl's bottom edge + BottomMargin (+ its parent's Top
// likewise). Only one level of parent is added.
void FitClientToControls(QWidget* Form, QWidget* RightControl, QWidget* BottomControl,
                         int RightMargin, int BottomMargin);

// FitClientToControls with both margins equal to MarginControl's Left.
void FitClientWithMargin(QWidget* Form, QWidget* RightControl, QWidget* BottomControl,
                         QWidget* MarginControl);

}  // namespace tavrix

#include "Layout.h"

#include <QWidget>

namespace tavrix {

void FitClientToControls(QWidget* Form, QWidget* RightControl, QWidget* BottomControl,
                         int RightMargin, int BottomMargin) {
    int width = RightControl->x() + RightControl->width() + RightMargin;
    if (RightControl->parentWidget() != Form) width += RightControl->parentWidget()->x();
    int height = BottomControl->y() + BottomControl->height() + BottomMargin;
    if (BottomControl->parentWidget() != Form) height += BottomControl->parentWidget()->y();
    Form->resize(width, height);
}

void FitClientWithMargin(QWidget* Form, QWidget* RightControl, QWidget* BottomControl,
                         QWidget* MarginControl) {
    const int margin = MarginControl->x();
    FitClientToControls(Form, RightControl, BottomControl, margin, margin);
}

}  // namespace tavrix

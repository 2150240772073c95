#include "LinkLabel.h"

#include <QMouseEvent>

namespace tavrix {

void TLinkLabel::mouseReleaseEvent(QMouseEvent* Event) {
    QLabel::mouseReleaseEvent(Event);
    // A press that moves off the label before it is released is no click.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        emit Clicked();
}

}  // namespace tavrix

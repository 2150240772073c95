#include "KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tavrix {

TKeyPreview::TKeyPreview(QWidget* Window, TKeyUpEvent OnKeyUp)
    : QObject(Window), window_(Window), onKeyUp_(std::move(OnKeyUp)) {
    qApp->installEventFilter(this);
}

TKeyPreview::~TKeyPreview() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool TKeyPreview::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::KeyRelease) return false;
    // A release travels up the parents, so only its first delivery (to the focus widget, or the
    // window itself) counts.
    auto* w = qobject_cast<QWidget*>(Watched);
    const auto* key = static_cast<QKeyEvent*>(Event);
    QWidget* target =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window_;
    if (w != nullptr && w == target && w->window() == window_ && !key->isAutoRepeat())
        onKeyUp_(key->key(), key->modifiers());
    return false;
}

}  // namespace tavrix

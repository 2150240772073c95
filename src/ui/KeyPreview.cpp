/*
 * Watches key events through a filter on the whole application and calls back when a key pressed
 * in the window is released there. Presses go into a set of key codes, and a release must find its
 * code in that set, so a key pressed in another window and released in this one is ignored. The
 * filter returns false throughout, which lets the events travel on.
 */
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

bool TKeyPreview::FirstDelivery(QObject* Watched) const {
    // A key event travels up the parents, so only its first delivery (to the focus widget, or
    // the window itself) counts.
    auto* w = qobject_cast<QWidget*>(Watched);
    QWidget* target =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window_;
    return w != nullptr && w == target && w->window() == window_;
}

bool TKeyPreview::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (key->isAutoRepeat() || !FirstDelivery(Watched)) return false;
    if (type == QEvent::KeyPress) {
        pressed_.insert(key->key());
    } else if (pressed_.remove(key->key())) {
        onKeyUp_(key->key(), key->modifiers());
    }
    return false;
}

}  // namespace tavrix

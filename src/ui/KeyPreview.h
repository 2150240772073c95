// Key preview: a window sees every key release first, once, whichever of its controls has the
// focus; the control still receives the key. A key held down acts once: only the release that
// ends a press counts, not the releases that the keyboard's auto-repeat sends.
#pragma once

#include <QObject>
#include <QSet>
#include <functional>

class QWidget;

namespace tavrix {

class TKeyPreview final : public QObject {
  public:
    using TKeyUpEvent = std::function<void(int Key, Qt::KeyboardModifiers Modifiers)>;

    // Watches the whole application for as long as it lives.
    TKeyPreview(QWidget* Window, TKeyUpEvent OnKeyUp);
    ~TKeyPreview() override;

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    // The first delivery of a key event to this window (it travels up the parents after).
    bool FirstDelivery(QObject* Watched) const;

    QWidget* window_;
    TKeyUpEvent onKeyUp_;
    QSet<int> pressed_;  // keys pressed and not yet released
};

}  // namespace tavrix

// Key preview: a window sees every key release first, once, whichever of its controls has the
// focus; the control still receives the key.
#pragma once

#include <QObject>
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
    QWidget* window_;
    TKeyUpEvent onKeyUp_;
};

}  // namespace tavrix

// A label that acts as a link: a left click on it emits Clicked. One that is reachable by
// keyboard (SetKeyboardReachable) takes the focus with Tab, shows it with a focus frame, and emits
// Clicked on Enter or Space too.
#pragma once

#include <QLabel>

namespace tavrix {

class TLinkLabel final : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

    void SetKeyboardReachable(bool On);

  Q_SIGNALS:
    void Clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
};

}  // namespace tavrix

// A label that acts as a link: a left click on it emits Clicked.
#pragma once

#include <QLabel>

namespace tavrix {

class TLinkLabel final : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  Q_SIGNALS:
    void Clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
};

}  // namespace tavrix

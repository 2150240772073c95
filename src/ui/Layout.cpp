/*
 * Works on window and control sizes in pixels: it fits a form to its controls, scales a layout,
 * and gives a form too large for its screen a scroll area. ScaleLayout multiplies the geometry it
 * finds, so a second call would scale again. It leaves the form's own size alone, so the fit
 * functions belong after it, and FitOnScreen, which takes the current size as the designed one,
 * after both.
 */
#include "Layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <cmath>

namespace tavrix {

void FitClientToControls(QWidget* Form, QWidget* RightControl, QWidget* BottomControl,
                         int RightMargin, int BottomMargin) {
    int width = RightControl->x() + RightControl->width() + RightMargin;
    // A control's position is relative to its parent. A control at 200, 80 wide, with margin 8 in
    // a panel at 10 gives 200 + 80 + 8 + 10 = 298.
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

double FontScale(const QWidget* Form) {
    const QScreen* screen = Form->screen();
    double factor = screen != nullptr ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
    // The window's 11-pixel text is designed for Qt's default font of 9 points; a desktop that
    // sets a larger font draws the window larger with it.
    const double points = QApplication::font().pointSizeF();
    // pointSizeF is -1 for a font set in pixels, which then leaves the factor alone. At 120 dots
    // per inch and 12 points the factor is 1.25 * 12 / 9, about 1.67.
    if (points > 9.0) factor *= points / 9.0;
    // Factors within 0.05 of 1 become exactly 1.0, the value ScaleLayout compares with to do
    // nothing. Smaller ones are raised to 1: 72 dots per inch gives 0.75, then 1.
    return std::abs(factor - 1.0) < 0.05 ? 1.0 : std::max(1.0, factor);
}

namespace {

int Scaled(int Value, double Factor) {
    return static_cast<int>(std::lround(Value * Factor));
}

}  // namespace

void ScaleLayout(QWidget* Form, double Factor) {
    if (Factor == 1.0) return;
    QFont formFont = Form->font();
    // pixelSize is -1 for a font set in points, and that font stays as it is.
    if (formFont.pixelSize() > 0) formFont.setPixelSize(Scaled(formFont.pixelSize(), Factor));
    Form->setFont(formFont);
    for (QWidget* w : Form->findChildren<QWidget*>()) {
        if (w->isWindow()) continue;
        if (w->testAttribute(Qt::WA_SetFont) && w->font().pixelSize() > 0) {
            QFont f = w->font();
            f.setPixelSize(Scaled(f.pixelSize(), Factor));
            w->setFont(f);
        }
        // Equal limits mean a fixed height. They must change before setGeometry, which keeps to
        // them: a control fixed at 22 would stay 22 instead of becoming 33 at factor 1.5.
        if (w->minimumHeight() == w->maximumHeight() && w->maximumHeight() < QWIDGETSIZE_MAX)
            w->setFixedHeight(Scaled(w->maximumHeight(), Factor));
        const QRect g = w->geometry();
        w->setGeometry(Scaled(g.x(), Factor), Scaled(g.y(), Factor), Scaled(g.width(), Factor),
                       Scaled(g.height(), Factor));
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QSize icon = b->iconSize();
            b->setIconSize(QSize(Scaled(icon.width(), Factor), Scaled(icon.height(), Factor)));
        }
        if (auto* t = qobject_cast<QTableView*>(w)) {
            QHeaderView* rows = t->verticalHeader();
            rows->setDefaultSectionSize(Scaled(rows->defaultSectionSize(), Factor));
            for (int c = 0; c + 1 < t->horizontalHeader()->count(); ++c)
                t->setColumnWidth(c, Scaled(t->columnWidth(c), Factor));
        }
    }
}

QScrollArea* FitOnScreen(QWidget* Form) {
    const QScreen* screen = Form->screen();
    if (screen == nullptr) return nullptr;
    const QRect area = screen->availableGeometry();
    const QSize frame = Form->frameGeometry().size() - Form->geometry().size();
    const QSize room = area.size() - frame;
    const QSize designed = Form->size();
    if (designed.width() <= room.width() && designed.height() <= room.height()) return nullptr;
    // Everything the window shows moves onto one page of the designed size, which scrolls.
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("Content"));
    content->setFixedSize(designed);
    for (QObject* child : Form->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w->isWindow()) continue;
        const QRect g = w->geometry();
        // Read before setParent, which hides the widget. isVisible would not do, as it is false
        // for each child of a form not yet shown.
        const bool visible = !w->isHidden();
        w->setParent(content);
        // setParent moves the widget to the new parent's origin, so its place is put back.
        w->setGeometry(g);
        w->setVisible(visible);
    }
    auto* scroller = new QScrollArea(Form);
    scroller->setObjectName(QStringLiteral("Scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(content);
    // Room for a scroll bar beside (or below) the page, where there is room on the screen.
    const int bar = Form->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    const bool down = designed.height() > room.height();
    // A vertical bar takes width and can make a horizontal one necessary. A page of 800 x 900 with
    // room for 1200 x 700 and a bar of 18 scrolls down only, and the window becomes 818 x 700.
    const bool across = designed.width() + (down ? bar : 0) > room.width();
    const QSize fitted(std::min(designed.width() + (down ? bar : 0), room.width()),
                       std::min(designed.height() + (across && !down ? bar : 0), room.height()));
    Form->setFixedSize(fitted);
    scroller->setGeometry(0, 0, fitted.width(), fitted.height());
    scroller->show();
    return scroller;
}

}  // namespace tavrix

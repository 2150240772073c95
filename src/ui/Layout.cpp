#include "Layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <algorithm>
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

QMargins FrameMargins(const QWidget* Form) {
    const QRect frame = Form->frameGeometry();
    const QRect client = Form->geometry();
    const QMargins real(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    // Not known (not framed yet, or the toolkit never heard of the frame): a guess.
    if (!real.isNull()) return real;
    const int border = Form->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) + 2;
    const int title = Form->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    return QMargins(border, title + border, border, border);
}

namespace {

// Gives Form the size Fitted: the scroll area fills it, above the pinned strip when there is one.
void Arrange(QWidget* Form, QScrollArea* Scroller, QWidget* Pinned, QSize Fitted) {
    Form->setFixedSize(Fitted);
    int bottom = Fitted.height();
    if (Pinned != nullptr && Pinned->parentWidget() == Form) {
        const int height = Pinned->height();
        const int margin = 4;
        bottom -= height + 2 * margin;
        Pinned->setGeometry(8, bottom + margin, Fitted.width() - 16, height);
    }
    Scroller->setGeometry(0, 0, Fitted.width(), bottom);
}

// The room for a window with Form's frame on its screen, or an empty size without a screen.
QSize Room(const QWidget* Form) {
    const QScreen* screen = Form->screen();
    if (screen == nullptr) return {};
    const QMargins frame = FrameMargins(Form);
    return screen->availableGeometry().size() -
           QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

// The window's size for a page of Designed in Room: a scroll bar beside (or below) the page,
// where there is room on the screen; Strip: the height of the pinned strip.
QSize Fitted(const QWidget* Form, QSize Designed, QSize Room, int Strip) {
    const int bar = Form->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    const bool down = Designed.height() + Strip > Room.height();
    const bool across = Designed.width() + (down ? bar : 0) > Room.width();
    return QSize(std::min(Designed.width() + (down ? bar : 0), Room.width()),
                 std::min(Designed.height() + Strip + (across && !down ? bar : 0), Room.height()));
}

}  // namespace

QScrollArea* FitOnScreen(QWidget* Form, QWidget* Pinned) {
    const QSize room = Room(Form);
    if (room.isEmpty()) return nullptr;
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
        const bool visible = !w->isHidden();
        w->setParent(content);
        w->setGeometry(g);
        w->setVisible(visible);
    }
    auto* scroller = new QScrollArea(Form);
    scroller->setObjectName(QStringLiteral("Scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(content);
    // The pinned control leaves the page for a strip of its own, when the page scrolls down.
    int strip = 0;
    if (Pinned != nullptr && designed.height() > room.height()) {
        const bool visible = !Pinned->isHidden();
        Pinned->setParent(Form);
        Pinned->setVisible(visible);
        strip = Pinned->height() + 8;
    }
    Arrange(Form, scroller, Pinned, Fitted(Form, designed, room, strip));
    scroller->show();
    return scroller;
}

void KeepOnScreen(QWidget* Form, QWidget* Pinned) {
    const QScreen* screen = Form->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize room = Room(Form);
    // A page that scrolls takes the room the real frame leaves, more or less than guessed.
    if (auto* scroller =
            Form->findChild<QScrollArea*>(QStringLiteral("Scroller"), Qt::FindDirectChildrenOnly)) {
        const int strip =
            Pinned != nullptr && Pinned->parentWidget() == Form ? Pinned->height() + 8 : 0;
        Arrange(Form, scroller, Pinned, Fitted(Form, scroller->widget()->size(), room, strip));
    } else if (area.contains(Form->frameGeometry())) {
        return;
    } else if (Form->width() > room.width() || Form->height() > room.height()) {
        FitOnScreen(Form, Pinned);
    }
    // Inside the area: the title bar and the bottom edge on screen. Without a known frame the
    // position is taken for the window's own, the guessed frame around it.
    const QMargins frame = FrameMargins(Form);
    const bool known = Form->frameGeometry() != Form->geometry();
    const QPoint at = known ? Form->frameGeometry().topLeft()
                            : Form->geometry().topLeft() - QPoint(frame.left(), frame.top());
    const QSize outer =
        Form->size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const int left =
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int top =
        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (QPoint(left, top) == at) return;
    Form->move(left + (known ? 0 : frame.left()), top + (known ? 0 : frame.top()));
}

}  // namespace tavrix

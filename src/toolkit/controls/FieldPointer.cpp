/*
 * Keeps one arrow beside whichever watched line edit has the focus. The constructor places the
 * arrow, sizes the widget around its swing and starts the swing. follow makes this widget an event
 * filter on a field, and a FocusIn there slides the whole widget to that field's row.
 */
#include "toolkit/controls/FieldPointer.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>

#include "toolkit/animation/HintAnimation.h"
#include "toolkit/art/Images.h"

FieldPointer::FieldPointer(const QString& objectName, int x, QWidget* parent)
    : QWidget(parent), arrow_(new QLabel(this)) {
    setObjectName(objectName);
    // The widget covers the margin beside the fields, so it lets clicks pass through to whatever
    // lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPixmap picture = imageNamed(QStringLiteral("img_arrow"));
    const QSize size = picture.deviceIndependentSize().toSize();
    arrow_->setPixmap(picture);
    arrow_->setGeometry(x, 0, size.width(), size.height());
    // Wide enough for the swing of 10 points to the right.
    setGeometry(0, 0, x + size.width() + 10, size.height());
    AnimationLeftAndRight(arrow_, x);
}

void FieldPointer::follow(QLineEdit* field) {
    field->installEventFilter(this);
}

void FieldPointer::moveBeside(const QWidget* field) {
    // A new field while it moves: it turns there from where it is.
    if (move_) move_->stop();
    auto* move = new QPropertyAnimation(this, "pos", this);
    move_ = move;
    move->setDuration(kMoveMillis);
    // Only y changes; the column set in the constructor stays.
    move->setEndValue(QPoint(x(), field->y() + 13));
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

bool FieldPointer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* field = qobject_cast<QLineEdit*>(watched)) moveBeside(field);
    // Returning the base result lets the focus event still reach the field.
    return QWidget::eventFilter(watched, event);
}

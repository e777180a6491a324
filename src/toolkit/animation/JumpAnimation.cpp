/*
 * Scales a widget up and back down about its centre. It uses a temporary TransformEffect driven by
 * two chained property animations.
 */
#include "toolkit/animation/JumpAnimation.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QWidget>

#include "toolkit/animation/TransformEffect.h"

void jump(QWidget* view, double scale, int stepMillis) {
    auto* effect = new TransformEffect(view);
    view->setGraphicsEffect(effect);
    auto* group = new QSequentialAnimationGroup(view);
    // Two steps of equal length, first to `scale` and then back to 1. Each starts from the
    // effect's current scale because no start value is set.
    for (const double target : {scale, 1.0}) {
        auto* step = new QPropertyAnimation(effect, "scale", group);
        step->setDuration(stepMillis);
        step->setEndValue(target);
        group->addAnimation(step);
    }
    // The effect is removed, and so deleted by the widget, only if the widget still exists when
    // the group finishes.
    QPointer<QWidget> jumped(view);
    QObject::connect(group, &QAbstractAnimation::finished, view, [jumped] {
        if (jumped) jumped->setGraphicsEffect(nullptr);
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

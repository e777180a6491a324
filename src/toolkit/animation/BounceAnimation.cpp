/*
 * Plays a three-step scale-and-fade bounce on a widget. It installs a TransformEffect as the
 * widget's graphics effect, chains the steps in one sequential group, and removes the effect when
 * the group finishes.
 */
#include "toolkit/animation/BounceAnimation.h"

#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QWidget>

#include "toolkit/animation/TransformEffect.h"

namespace {

void addStep(QSequentialAnimationGroup* group, TransformEffect* effect, int millis, qreal scale,
             qreal opacity) {
    // Scale and opacity run side by side for the same time. No start value is set, so each step
    // starts from whatever the effect holds when it begins and carries on from the previous step's
    // end.
    auto* both = new QParallelAnimationGroup(group);
    auto* grow = new QPropertyAnimation(effect, "scale", both);
    grow->setDuration(millis);
    grow->setEndValue(scale);
    auto* fade = new QPropertyAnimation(effect, "opacity", both);
    fade->setDuration(millis);
    fade->setEndValue(opacity);
    group->addAnimation(both);
}

}  // namespace

void bounceIn(QWidget* view, bool fadeInFirstStep) {
    auto* effect = new TransformEffect(view);
    view->setGraphicsEffect(effect);
    auto* group = new QSequentialAnimationGroup(view);
    addStep(group, effect, 200, 1.1, fadeInFirstStep ? 0.5 : 1.0);
    addStep(group, effect, 100, 0.9, 0.8);
    addStep(group, effect, 100, 1.0, 1.0);
    // Replacing the effect with nullptr makes the widget delete it. The guard skips that if the
    // widget is already gone.
    QPointer<QWidget> target(view);
    QObject::connect(group, &QAbstractAnimation::finished, view, [target] {
        if (target) target->setGraphicsEffect(nullptr);
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

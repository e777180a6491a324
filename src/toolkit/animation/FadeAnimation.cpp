/*
 * Animates a widget's alpha through a QGraphicsOpacityEffect, tracking at most one running fade
 * per widget in a dynamic property that points at its group. A new fade, or setAlpha, first stops
 * and discards the tracked group. The finished handler clears the property only while it still
 * points at its own group, so a replaced fade cannot erase its successor's entry. alphaOf treats a
 * widget without an opacity effect as fully opaque.
 */
#include "toolkit/animation/FadeAnimation.h"

#include <QGraphicsOpacityEffect>
#include <QPauseAnimation>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QWidget>

namespace {

const char* const kFadeProperty = "xjFadeAnimation";

QGraphicsOpacityEffect* effectOf(QWidget* view) {
    // An installed opacity effect is reused. Any other kind of effect is replaced, and
    // setGraphicsEffect deletes the old one.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(1.0);
        view->setGraphicsEffect(effect);
    }
    return effect;
}

void stopFade(QWidget* view) {
    if (auto* running = view->property(kFadeProperty).value<QObject*>()) {
        // The property is cleared before stopping. If the stopped group's finished handler runs,
        // it then sees a mismatch and leaves the property alone.
        view->setProperty(kFadeProperty, QVariant());
        static_cast<QAbstractAnimation*>(running)->stop();
        running->deleteLater();
    }
}

}  // namespace

void fadeTo(QWidget* view, double alpha, int millis, int delayMillis,
            std::function<void()> finished) {
    if (!view) return;
    stopFade(view);
    QGraphicsOpacityEffect* effect = effectOf(view);
    auto* group = new QSequentialAnimationGroup(view);
    // The delay is a pause at the front of the same sequence, so stopping the group cancels both
    // the wait and the fade.
    if (delayMillis > 0) group->addAnimation(new QPauseAnimation(delayMillis, group));
    auto* fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(millis);
    // No start value is set, so the fade begins from the current opacity, and an interrupted fade
    // carries on from where it stopped.
    fade->setEndValue(alpha);
    group->addAnimation(fade);
    view->setProperty(kFadeProperty, QVariant::fromValue<QObject*>(group));
    QPointer<QWidget> target(view);
    QObject::connect(group, &QAbstractAnimation::finished, view,
                     [target, group, finished = std::move(finished)] {
                         if (target && target->property(kFadeProperty).value<QObject*>() == group)
                             target->setProperty(kFadeProperty, QVariant());
                         // The group is deleted here on normal completion, since it is not started
                         // with DeleteWhenStopped.
                         group->deleteLater();
                         if (finished) finished();
                     });
    group->start();
}

void setAlpha(QWidget* view, double alpha) {
    if (!view) return;
    stopFade(view);
    effectOf(view)->setOpacity(alpha);
}

double alphaOf(const QWidget* view) {
    if (!view) return 0;
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(view->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

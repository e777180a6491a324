/*
 * Builds an endlessly looping integer animation and forwards each value to a callback, but does
 * not start it. The caller starts and stops the returned animation.
 */
#include "toolkit/animation/SpinAnimation.h"

#include <QVariantAnimation>

QVariantAnimation* spinAnimation(QObject* parent, int steps, int millis,
                                 std::function<void(int)> onValue) {
    auto* spin = new QVariantAnimation(parent);
    // Integer start and end values make the animation interpolate ints from 0 to steps. A loop
    // count of -1 restarts it at 0 after every pass.
    spin->setStartValue(0);
    spin->setEndValue(steps);
    spin->setDuration(millis);
    spin->setLoopCount(-1);
    QObject::connect(
        spin, &QVariantAnimation::valueChanged, parent,
        [onValue = std::move(onValue)](const QVariant& value) { onValue(value.toInt()); });
    return spin;
}

#pragma once

#include <QMap>
#include <QString>

class QMTransition;

// The owner of a transition; both calls are optional.
class QMTransitionDelegate {
public:
    virtual ~QMTransitionDelegate() = default;
    // The values of this tick (the end values on the last one).
    virtual void transition(QMTransition *transition, const QMap<QString, double> &values) {}
    virtual void transitionDidFinish(QMTransition *transition) {}
};

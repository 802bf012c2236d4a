#pragma once

// The common base of the snap targets and the moving snap points, so that the canvas view can
// name the guide under the pointer without knowing its kind.
class QMMagnet {
public:
    virtual ~QMMagnet() = default;
};

#pragma once

// Told by an editor popover's controller when its popover is about to close.
class QMPopoverStatusUpdateProtocol {
public:
    virtual ~QMPopoverStatusUpdateProtocol() = default;

    virtual void editingWasStopped() = 0;
};

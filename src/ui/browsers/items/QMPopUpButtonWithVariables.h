#pragma once

// Marks the library pop-ups and wells that list variables and show a bound one themselves:
// their attributes need no connection button.
class QMPopUpButtonWithVariables {
public:
    virtual ~QMPopUpButtonWithVariables() = default;
};

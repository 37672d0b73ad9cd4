// One parameter as the view holds it: its value 0..1 and the text the
// editions show for it (the engine's own formatting), set from the user or
// from the host.
#pragma once

#include "params/display.h"
#include "params/parameters.h"

class ParameterValue {
public:
    explicit ParameterValue(ParameterIndex index = kAttack) : which(index)
    {
        update(kParameterTable[index].defaultValue);
    }

    ParameterIndex index() const { return which; }
    float value() const { return current; }
    const char* text() const { return shown; }
    float defaultValue() const { return kParameterTable[which].defaultValue; }

    // The value clipped to 0..1; false (nothing changes) when it is the one
    // held already or not a number.
    bool set(float value)
    {
        if (value != value) {
            return false;
        }
        const float clipped = clampedParameterValue(value);
        if (clipped == current) {
            return false;
        }
        update(clipped);
        return true;
    }

private:
    void update(float value)
    {
        current = value;
        formatDisplayText(value, shown);
    }

    ParameterIndex which;
    float current = 0.0f;
    char shown[kDisplayTextSize] = {};
};

// A host for an editor that nobody touches (the snapshot, the bench, tests
// of the drawing): it takes edits and forgets them, and refuses resizes.
#pragma once

#include "view/editor.h"

class NoHost final : public ViewHost {
public:
    void beginEdit(ParameterIndex) override {}
    void performEdit(ParameterIndex, float) override {}
    void endEdit(ParameterIndex) override {}
    bool requestResize(int, int) override { return false; }
};

// The view at one moment of the demo render: the engine runs over the demo's
// input with the demo's settings, as lumpet-render runs it (32-bit blocks of
// 512 frames), and the editor takes the engine's meter points up to then.
#pragma once

#include "view/editor.h"

// Seconds into the demo; then one render.
void showDemoMoment(Editor& editor, double seconds);

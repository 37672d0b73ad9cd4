// A knob: its name above it, a 270-degree track, the value's arc and
// pointer, and the value's display text below. The track and the name are
// the static layer; the arc, pointer and text change with the value.
#pragma once

#include "view/canvas.h"
#include "view/layout.h"
#include "view/parameter_value.h"

void drawKnobStatic(Canvas& canvas, const KnobLayout& knob, const char* name, double scale);
void drawKnobValue(Canvas& canvas, const KnobLayout& knob, const ParameterValue& value,
                   bool active, double scale);

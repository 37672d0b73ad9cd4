// A parameter's text as a host shows it and as a user types it back.
#pragma once

#include "params/display.h"

// The display text of a value a host holds as a double: that of the float
// nearest it, exactly as the VST2 edition shows a stored value.
void formatHostValueText(double value, char (&text)[kDisplayTextSize]);

// The value a typed text stands for: a decimal number (spaces around it and
// a leading + allowed), clamped to 0..1. The display cuts digits off, so the
// value is the smallest float not below the number: its display gives back
// the digits typed, and text -> value -> text is stable. False, and `value`
// untouched, for anything that is not a number. Any thread; no allocation.
bool parseParameterText(const char* text, float& value);

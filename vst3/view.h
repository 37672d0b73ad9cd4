// The VST3 edition's editor: the view of view/ behind IPlugView, its ticks
// from the host's run loop on Linux, and the user's edits as the host's
// begin/perform/end calls.
#pragma once

#include "vst3/interface/view.h"

class LumpetVst3;

// UI thread: a new view holding a reference to `plugin`, for the name
// "editor"; null for any other name or without memory. Hosts make views
// they never attach (Ardour several per instance): no window until attached.
vst3::IPlugView* createEditorView(LumpetVst3& plugin, vst3::FIDString name);

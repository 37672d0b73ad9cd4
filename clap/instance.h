// The CLAP edition's plug-in: one instance binds the host's plugin record to
// the parameters and the engine (common/edition_core.h).
#pragma once

#include "clap/edit_queue.h"
#include "clap/shown_values.h"
#include "clap/interface/plugin.h"
#include "common/edition_core.h"
#include "common/plugins.h"
#include "common/view_meters.h"

struct EditorGui;

struct Instance {
    clap_plugin plugin;  // what the host holds; its plugin_data is this instance
    const clap_host* host;  // valid until after destroy
    EditionCore core;
    bool active;  // between activate and deactivate; the audio thread only reads it
    const PluginKind* kind;  // which plug-in; a keyed one's input port 1 is the key
    EditorGui* gui;   // the editor between gui.create and gui.destroy; main thread only
    EditQueue edits;  // the editor's edits, to go out from process or flush
    ViewMeters meters; // the engine's points to the editor while it listens
    ShownValues shown; // the values the audio side runs with, for the editor
};

// The instance behind a record the host hands back.
inline Instance& instanceOf(const clap_plugin* plugin)
{
    return *static_cast<Instance*>(plugin->plugin_data);
}

// A new instance's record for one of the file's plug-ins (a keyed one has
// the key port), or null when there is no memory for one; `host` is kept
// for its editor. Any thread (the factory's); calls nothing of the host's.
const clap_plugin* createInstance(const clap_plugin_descriptor& descriptor, const PluginKind& kind,
                                  const clap_host* host);

// The extension record for an id (audio ports, parameters, state), or null.
const void* lumpetExtension(const char* id);

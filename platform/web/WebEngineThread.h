// The web engine's thread: WebKit's main thread in this process, running
// GLib's default main context, started on first use and kept for the
// process's life. Work handed to it runs there in the order it was given.
#pragma once

#include <functional>

typedef struct _WebKitWebContext WebKitWebContext;

namespace webengine {

void runOnEngine(std::function<void()> work);
// The shared ephemeral context (nothing written to disk); engine thread only.
WebKitWebContext* sharedContext();

}  // namespace webengine

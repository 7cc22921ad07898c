// GL entry points by name, and the extension query that decides whether a
// suffixed one may be called.
//
// The process image (dlsym) knows only the core ES names. Suffixed names
// (...OES, ...EXT, ...KHR) come from eglGetProcAddress, which answers a
// pointer even for a name no driver has: its answer proves nothing. Decide
// by the current context's extension list, never by the pointer.
#pragma once

#include <string>

namespace gles {

// A core name through dlsym; other names through eglGetProcAddress. Null
// when neither knows it. Does not say whether the call may be made.
void* entryPoint(const char* name);
// The entry point of an extension's function: null unless the current
// context lists the extension.
void* extensionEntryPoint(const char* name, const char* extension);

// Whether the current context lists the extension as a complete entry (a
// longer name that starts with it does not count). False without a
// current context.
bool hasExtension(const char* extension);
// The current context's extensions separated by single spaces.
std::string extensionString();

}  // namespace gles

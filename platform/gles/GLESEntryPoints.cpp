/*
 * Looks up GL functions by name and answers which extensions the current context lists. The
 * extension queries start from EAGLContext's per-thread slot, so a context must have been made
 * current through that class. Its API level then selects how the list is read: one string for ES
 * 2, indexed entries for ES 3.
 */
#include "platform/gles/GLESEntryPoints.h"

#include "platform/gles/EAGLContext.h"

#include <EGL/egl.h>

#include <cstring>
#include <dlfcn.h>

namespace gles {
namespace {

void* processImage() {
    static void* handle = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    return handle;
}

// The ES 2 level reads one string; later levels read the list entry by entry.
bool listedInString(const char* list, const char* extension) {
    const std::size_t length = std::strlen(extension);
    // An empty name must stop here: strstr would match it at once and the step of 0 would never
    // advance the loop.
    if (!list || length == 0) return false;
    // Looking for GL_OES_texture_float in "GL_OES_texture_float_linear GL_OES_texture_float", the
    // first hit is followed by '_' and rejected; the search resumes 20 characters on and accepts
    // the second, which ends the string.
    for (const char* p = list; (p = std::strstr(p, extension)) != nullptr; p += length) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

void* entryPoint(const char* name) {
    if (!name || !*name) return nullptr;
    if (void* handle = processImage())
        if (void* found = dlsym(handle, name)) return found;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void* extensionEntryPoint(const char* name, const char* extension) {
    return hasExtension(extension) ? entryPoint(name) : nullptr;
}

bool hasExtension(const char* extension) {
    auto context = EAGLContext::currentContext();
    if (!context || !extension || !*extension) return false;
    if (context->API() == kEAGLRenderingAPIOpenGLES2)
        return listedInString(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), extension);
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* entry = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (entry && std::strcmp(entry, extension) == 0) return true;
    }
    return false;
}

std::string extensionString() {
    auto context = EAGLContext::currentContext();
    if (!context) return {};
    if (context->API() == kEAGLRenderingAPIOpenGLES2) {
        const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return list ? list : "";
    }
    std::string joined;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* entry = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (!entry) continue;
        // The separator goes in before every entry but the first, so none trails.
        if (!joined.empty()) joined += ' ';
        joined += entry;
    }
    return joined;
}

}  // namespace gles

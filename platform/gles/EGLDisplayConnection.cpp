/*
 * Opens the surfaceless EGL display once and keeps either the display or the reason it could not
 * be had. The first call to either public function runs the whole opening sequence, and later
 * calls from any thread read the stored result.
 */
#include "platform/gles/EGLDisplayConnection.h"

#include "platform/gles/DriverHeapPad.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace gles {
namespace {

struct Connection {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string error;
};

bool hasClientExtension(const char* name) {
    const char* list = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!list) return false;
    const std::size_t length = std::strlen(name);
    // Only whole entries count. A hit inside a longer name fails the test on either side, and the
    // search goes on after it.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

Connection open() {
    Connection c;
    if (!hasClientExtension("EGL_MESA_platform_surfaceless")) {
        c.error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return c;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        c.error = "eglGetPlatformDisplayEXT is missing";
        return c;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        char text[96];
        std::snprintf(text, sizeof text, "eglInitialize failed on the surfaceless platform (0x%04X)",
                      static_cast<unsigned>(eglGetError()));
        c.error = text;
        return c;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        c.error = "EGL refuses the OpenGL ES API";
        return c;
    }
    keepDriverHeapMapped();
    // Set last, so each failure above returns EGL_NO_DISPLAY together with its error text.
    c.display = display;
    return c;
}

Connection& connection() {
    // Initialised once even when threads race here. A failure is kept too: opening is not tried
    // again.
    static Connection c = open();
    return c;
}

}  // namespace

EGLDisplay sharedDisplay() { return connection().display; }
const std::string& displayError() { return connection().error; }

}  // namespace gles

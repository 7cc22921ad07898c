// The one EGL display of the process: Mesa's surfaceless platform, which
// renders without a window or a display server (llvmpipe in CI). Opened on
// first use, kept until the process ends (EGL displays are process-wide);
// opening it keeps the C heap mapped for the driver (DriverHeapPad.h).
#pragma once

#include <EGL/egl.h>

#include <string>

namespace gles {

// EGL_NO_DISPLAY when the surfaceless platform is missing or does not
// initialise; the reason is in displayError().
EGLDisplay sharedDisplay();
const std::string& displayError();

}  // namespace gles

// The OpenGL ES 3 headers, for the code that calls GL directly. The
// prototypes of the extensions are not declared: their entry points are
// looked up by name (GLESEntryPoints.h).
#pragma once

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

// The engine-to-GL tables that are the same on every context: render-state
// functions and operations, filters, wraps, barriers, the depth formats and
// the GL-to-engine reverse lookups. A value with no GL counterpart is
// kGLNoEnum.
#pragma once

#include "Runtime/GfxDevice/opengles/EnumTablesGLES.h"

#include <cstdint>

// Compare functions: 0 disabled (always), 1 never, 2 less, 3 equal,
// 4 less-equal, 5 greater, 6 not equal, 7 greater-equal, 8 always.
extern const GLenum kGLCompareFunctions[9];
// Stencil operations: keep, zero, replace, incr, decr, invert, incr wrap,
// decr wrap.
extern const GLenum kGLStencilOperations[8];
// Blend factors: zero, one, dst colour, src colour, 1-dst colour, src alpha,
// 1-src colour, dst alpha, 1-dst alpha, src alpha saturate, 1-src alpha.
extern const GLenum kGLBlendFactors[11];
// Blend operations: add, subtract, reverse subtract, min, max; 5-20 the
// logical operations (none on this back end); 21-35 the advanced equations.
extern const GLenum kGLBlendOperations[36];
// Filters: 0 point, 1 bilinear, 2 trilinear; wraps: 0 repeat, 1 clamp.
extern const GLenum kGLMagFilters[3];
extern const GLenum kGLWrapModes[2];
extern const GLbitfield kGLMemoryBarriers[13];
// Depth-buffer format (0 none, 1 16-bit, 2 24-bit) to format row.
extern const int kGLDepthFormatRows[3];

// The minification filter of (filter, has mipmaps); trilinear without
// mipmaps has none (callers lower it to bilinear first).
GLenum GLMinFilter(int filter, bool hasMipmaps);
// The shader stage of a GL shader type, or kGLNoEnum.
GLenum ShaderStageOfGLType(const EnumTablesGLES& tables, GLenum type);
// The engine compare function of a GL one (the first equal entry), or kGLNoEnum.
GLenum CompareFunctionOfGL(GLenum function);
// The engine blend operation of a GL equation, or kGLNoEnum.
GLenum BlendOperationOfGL(GLenum equation);

// The engine-to-GL translation tables of one context. They depend on the GL
// level (ES 2.0 names differ from later levels), so each layer fills its own
// when it is initialised; a value with no GL counterpart is kGLNoEnum.
#pragma once

#include <GLES3/gl32.h>

constexpr GLenum kGLNoEnum = 0xBEEFBEEFu;

enum
{
    kGLCapabilityCount = 27,
    kGLTopologyCount = 6,
    kGLShaderStageCount = 6,
    kGLTextureDimensionCount = 7,
    kGLVertexComponentCount = 5,
    kGLBufferTargetCount = 14
};

struct EnumTablesGLES
{
    // Fills every table for the level; GL enums the level lacks stay kGLNoEnum.
    void Init(int level);

    GLenum capability[kGLCapabilityCount];
    GLenum topology[kGLTopologyCount];
    GLenum shaderStage[kGLShaderStageCount];
    // By TextureDimension: 2 2D, 3 3D, 4 cube, 5 2D array, 6 cube array.
    GLenum textureTarget[kGLTextureDimensionCount];
    GLenum vertexComponent[kGLVertexComponentCount];
    // Object-label kinds: buffer, shader, program, vertex array, query,
    // program pipeline, transform feedback, sampler, texture, renderbuffer,
    // framebuffer.
    GLenum labelKind[11];
    // Draw and read framebuffer targets; both GL_FRAMEBUFFER without
    // separate targets.
    GLenum framebufferTarget[2];
    GLenum drawReadBuffer[11];
    GLenum bufferTarget[kGLBufferTargetCount];
    GLbitfield blitMask[4];

    // What the detected capabilities change: separate draw and read
    // framebuffers (with framebuffer blits) and the 3D texture target.
    void FollowCapabilities(bool separateFramebuffers, bool has3DTextures);
};

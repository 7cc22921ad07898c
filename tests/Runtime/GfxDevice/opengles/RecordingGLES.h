// A GL table for the call layer that reaches no driver: every slot records
// its call (name and integer arguments) and the queries are answered from a
// fake driver's strings, integers and extensions. It lets tests take the
// driver paths the machine's own driver cannot: other vendors, other
// versions, extensions it lacks.
#pragma once

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeDriverGLES
{
    std::string vendor = "Fake Vendor";
    std::string renderer = "Fake Renderer";
    std::string version = "OpenGL ES 3.0 Fake 1.0";
    std::vector<std::string> extensions;
    // glGetIntegerv answers (GL_NUM_EXTENSIONS is the extension count).
    std::map<GLenum, GLint> integers;
    // glGetInternalformativ answers by parameter name.
    std::map<GLenum, GLint> formatParameters;
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;

    // Limits of a small ES 3.0 device.
    static FakeDriverGLES ES3();
};

struct RecordedCallGLES
{
    std::string name;
    std::vector<std::int64_t> args; // integers and enums; pointers as their address
};

// One at a time: the slots are plain function pointers over shared state.
class RecordingGLES
{
public:
    explicit RecordingGLES(FakeDriverGLES driver = FakeDriverGLES::ES3());
    ~RecordingGLES();
    RecordingGLES(const RecordingGLES&) = delete;
    RecordingGLES& operator=(const RecordingGLES&) = delete;

    // Replaces every slot of the layer's table.
    void Install(CallLayerGLES& layer);
    // Install, then the layer's initialisation at the requested level.
    void InitLayer(CallLayerGLES& layer, int& level);

    FakeDriverGLES& Driver();
    const std::vector<RecordedCallGLES>& Calls() const;
    int Count(const std::string& name) const;
    // The calls of that name, in order.
    std::vector<RecordedCallGLES> Of(const std::string& name) const;
    // The names of all calls, in order.
    std::vector<std::string> Names() const;
    void Clear();

    struct State;

private:
    State* state_;
};

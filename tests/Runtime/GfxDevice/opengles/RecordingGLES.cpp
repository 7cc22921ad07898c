/*
 * Fills a call layer's function table with generated stubs that log each call, then puts
 * handwritten slots over the ones whose result a caller reads. The slots are plain function
 * pointers and carry no object, so they reach the current recorder through gRecording, which the
 * constructor sets and the destructor clears. A call appends its name and arguments to the state's
 * list, and the reading methods count, filter or copy that list. Logging copes with having no
 * recorder, but the answering slots read the fake driver through gRecording, so a recorder must be
 * alive while they are called.
 */
#include "tests/Runtime/GfxDevice/opengles/RecordingGLES.h"

#include <cstring>
#include <type_traits>
#include <utility>

// The slots typed by hand in CallLayerGLES.h, besides the desktop names.
#define KOVEX_GLES_RECORDED_EXTRA_SLOTS(X)                                                                             \
    X(glPatchParameterfv)                                                                                              \
    X(glBufferStorage)                                                                                                 \
    X(glFramebufferTexture2DMultisample)                                                                               \
    X(glLabelObjectEXT)                                                                                                \
    X(glGetObjectLabelEXT)                                                                                             \
    X(glTexPageCommitment)                                                                                             \
    X(glBlendBarrier)

namespace
{

} // namespace

struct RecordingGLES::State
{
    FakeDriverGLES driver;
    std::vector<RecordedCallGLES> calls;
    // Starts at 1 because 0 means "no object" in GL; all kinds of object draw from this one
    // counter.
    GLuint nextName = 1;
};

namespace
{
RecordingGLES::State* gRecording = nullptr;

// Built from the same lists in the same order as kRecordedSlotNames, so an id is also the index of
// its name. A list added to one must be added to the other at the same place.
enum RecordedSlotId
{
#define KOVEX_RECORDED_ID(name) kRecorded_##name,
    KOVEX_GLES_CORE_ENTRY_POINTS(KOVEX_RECORDED_ID) KOVEX_GLES_DESKTOP_ENTRY_POINTS(KOVEX_RECORDED_ID)
        KOVEX_GLES_RECORDED_EXTRA_SLOTS(KOVEX_RECORDED_ID)
#undef KOVEX_RECORDED_ID
};

const char* const kRecordedSlotNames[] = {
#define KOVEX_RECORDED_NAME(name) #name,
    KOVEX_GLES_CORE_ENTRY_POINTS(KOVEX_RECORDED_NAME) KOVEX_GLES_DESKTOP_ENTRY_POINTS(KOVEX_RECORDED_NAME)
        KOVEX_GLES_RECORDED_EXTRA_SLOTS(KOVEX_RECORDED_NAME)
#undef KOVEX_RECORDED_NAME
};

// Floats are cut towards zero on the way to an integer, so 0.75 is recorded as 0. Pointers need
// the reinterpret_cast, hence the compile-time branch.
template <class T>
std::int64_t recordedArgument(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(value));
    else
        return static_cast<std::int64_t>(value);
}

template <class... A>
void recordCall(const char* name, A... args)
{
    // Without a recorder the call is dropped, so a generated slot can still be called after its
    // recorder is gone.
    if (gRecording)
        gRecording->calls.push_back({name, {recordedArgument(args)...}});
}

template <int Id, class Slot>
struct RecordedSlot;

// Takes the slot's function pointer type apart, so that Call has the same signature as the entry
// point and can be assigned to it without a cast. The id in the template arguments gives every
// slot its own function, which is how a plain pointer knows its name.
template <int Id, class R, class... A>
struct RecordedSlot<Id, R (*)(A...)>
{
    static R Call(A... args)
    {
        recordCall(kRecordedSlotNames[Id], args...);
        // Slots that return something give zero or null; output pointers are recorded but never
        // written.
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

GLint fakeInteger(GLenum name)
{
    const FakeDriverGLES& d = gRecording->driver;
    // The count comes from the extension list itself, so it agrees with what glGetStringi hands
    // out even if a test changes the list. Other names missing from the map answer 0.
    if (name == GL_NUM_EXTENSIONS)
        return GLint(d.extensions.size());
    const auto found = d.integers.find(name);
    return found == d.integers.end() ? 0 : found->second;
}

// The extension string of an ES 2.0 context, kept alive between calls.
std::string gJoinedExtensions;

// Writes consecutive names: asking for two textures first gives 1 and 2, and a shader created next
// is 3. A count of zero or less writes nothing.
void genNames(GLsizei count, GLuint* names)
{
    for (GLsizei i = 0; i < count; ++i)
        names[i] = gRecording->nextName++;
}

} // namespace

FakeDriverGLES FakeDriverGLES::ES3()
{
    // The strings keep their defaults, and the extensions and format parameters stay empty for the
    // test to fill in.
    FakeDriverGLES d;
    d.integers = {{GL_MAJOR_VERSION, 3},
                  {GL_MINOR_VERSION, 0},
                  {GL_MAX_VERTEX_ATTRIBS, 16},
                  {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 16},
                  {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 16},
                  {GL_MAX_TEXTURE_SIZE, 4096},
                  {GL_MAX_CUBE_MAP_TEXTURE_SIZE, 4096},
                  {GL_MAX_RENDERBUFFER_SIZE, 4096},
                  {GL_MAX_COLOR_ATTACHMENTS, 4},
                  {GL_MAX_SAMPLES, 4},
                  {GL_MAX_UNIFORM_BUFFER_BINDINGS, 24},
                  {GL_MAX_UNIFORM_BLOCK_SIZE, 16384},
                  {GL_MAX_VERTEX_UNIFORM_VECTORS, 256}};
    return d;
}

RecordingGLES::RecordingGLES(FakeDriverGLES driver) : state_(new State{std::move(driver), {}, 1})
{
    // From here on the slots log into this recorder, even those installed by an earlier one.
    gRecording = state_;
}

RecordingGLES::~RecordingGLES()
{
    // A newer recorder may have taken over the slots; its state must stay current when an older
    // one is destroyed.
    if (gRecording == state_)
        gRecording = nullptr;
    delete state_;
}

void RecordingGLES::Install(CallLayerGLES& layer)
{
// The generated stubs go in first and the lambdas below overwrite some of them. In the other order
// the stubs would replace the answers with zeros.
#define KOVEX_RECORDED_INSTALL(name)                                                                                   \
    layer.gl.name = &RecordedSlot<kRecorded_##name, decltype(GLESEntryPoints::name)>::Call;
    KOVEX_GLES_CORE_ENTRY_POINTS(KOVEX_RECORDED_INSTALL)
    KOVEX_GLES_DESKTOP_ENTRY_POINTS(KOVEX_RECORDED_INSTALL)
    KOVEX_GLES_RECORDED_EXTRA_SLOTS(KOVEX_RECORDED_INSTALL)
#undef KOVEX_RECORDED_INSTALL

    // The answering slots record too.
    layer.gl.glGetIntegerv = [](GLenum name, GLint* value)
    {
        // The answering slots log only their inputs, so the output pointer is missing from the
        // recorded arguments. The name must match the entry point's spelling, since Count and Of
        // compare it as text.
        recordCall("glGetIntegerv", name);
        *value = fakeInteger(name);
    };
    layer.gl.glGetString = [](GLenum name) -> const GLubyte*
    {
        recordCall("glGetString", name);
        const FakeDriverGLES& d = gRecording->driver;
        const std::string* text = nullptr;
        switch (name)
        {
        case GL_VENDOR:
            text = &d.vendor;
            break;
        case GL_RENDERER:
            text = &d.renderer;
            break;
        case GL_VERSION:
            text = &d.version;
            break;
        case GL_EXTENSIONS:
            // Rebuilt on each query from the current list: "A" and "B" give "A B". The returned
            // pointer holds only until the next such query.
            gJoinedExtensions.clear();
            for (const std::string& e : d.extensions)
                gJoinedExtensions += (gJoinedExtensions.empty() ? "" : " ") + e;
            text = &gJoinedExtensions;
            break;
        default:
            return nullptr;
        }
        return reinterpret_cast<const GLubyte*>(text->c_str());
    };
    layer.gl.glGetStringi = [](GLenum name, GLuint index) -> const GLubyte*
    {
        recordCall("glGetStringi", name, index);
        const FakeDriverGLES& d = gRecording->driver;
        // An index equal to the list's size is already past the end and gives null.
        if (name != GL_EXTENSIONS || index >= d.extensions.size())
            return nullptr;
        return reinterpret_cast<const GLubyte*>(d.extensions[index].c_str());
    };
    layer.gl.glCheckFramebufferStatus = [](GLenum target) -> GLenum
    {
        recordCall("glCheckFramebufferStatus", target);
        return gRecording->driver.framebufferStatus;
    };
    layer.gl.glGetInternalformativ = [](GLenum target, GLenum format, GLenum name, GLsizei count, GLint* out)
    {
        recordCall("glGetInternalformativ", target, format, name, count);
        // The answer depends on the parameter name alone, so every target and format gets the same
        // value. Only the first element is written, and nothing at all for a count of zero.
        const auto found = gRecording->driver.formatParameters.find(name);
        if (count > 0)
            out[0] = found == gRecording->driver.formatParameters.end() ? 0 : found->second;
    };
    layer.gl.glGetTexParameteriv = [](GLenum target, GLenum name, GLint* out)
    {
        // Shares the integer map with glGetIntegerv, so texture parameters are faked by adding
        // them there.
        recordCall("glGetTexParameteriv", target, name);
        *out = fakeInteger(name);
    };
    layer.gl.glGenTextures = [](GLsizei n, GLuint* names)
    {
        recordCall("glGenTextures", n);
        genNames(n, names);
    };
    layer.gl.glGenFramebuffers = [](GLsizei n, GLuint* names)
    {
        recordCall("glGenFramebuffers", n);
        genNames(n, names);
    };
    layer.gl.glGenRenderbuffers = [](GLsizei n, GLuint* names)
    {
        recordCall("glGenRenderbuffers", n);
        genNames(n, names);
    };
    layer.gl.glGenBuffers = [](GLsizei n, GLuint* names)
    {
        recordCall("glGenBuffers", n);
        genNames(n, names);
    };
    layer.gl.glGenSamplers = [](GLsizei n, GLuint* names)
    {
        recordCall("glGenSamplers", n);
        genNames(n, names);
    };
    layer.gl.glGenVertexArrays = [](GLsizei n, GLuint* names)
    {
        recordCall("glGenVertexArrays", n);
        genNames(n, names);
    };
    layer.gl.glCreateShader = [](GLenum type) -> GLuint
    {
        recordCall("glCreateShader", type);
        return gRecording->nextName++;
    };
    layer.gl.glCreateProgram = []() -> GLuint
    {
        recordCall("glCreateProgram");
        return gRecording->nextName++;
    };
}

void RecordingGLES::InitLayer(CallLayerGLES& layer, int& level)
{
    // The table has to be in place first, as initialisation works through it. Calls made meanwhile
    // stay in the record until Clear.
    Install(layer);
    layer.InitWithEntryPoints(level);
}

FakeDriverGLES& RecordingGLES::Driver()
{
    // Handed out for changing: the slots read the driver at each call, so an edit shows in the
    // next query.
    return state_->driver;
}

const std::vector<RecordedCallGLES>& RecordingGLES::Calls() const
{
    return state_->calls;
}

int RecordingGLES::Count(const std::string& name) const
{
    int count = 0;
    for (const RecordedCallGLES& call : state_->calls)
        count += call.name == name;
    return count;
}

std::vector<RecordedCallGLES> RecordingGLES::Of(const std::string& name) const
{
    // Returns copies, which outlive a later Clear; the list is empty if the name was never called.
    std::vector<RecordedCallGLES> out;
    for (const RecordedCallGLES& call : state_->calls)
        if (call.name == name)
            out.push_back(call);
    return out;
}

std::vector<std::string> RecordingGLES::Names() const
{
    std::vector<std::string> out;
    for (const RecordedCallGLES& call : state_->calls)
        out.push_back(call.name);
    return out;
}

void RecordingGLES::Clear()
{
    // Forgets the calls only. The fake driver stays as it is and object names go on counting, so
    // names from before and after do not collide.
    state_->calls.clear();
}

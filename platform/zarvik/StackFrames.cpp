// The runtime's stack of managed frames, one per thread, and the stack-trace
// text a raised exception records. Managed code is plain C++, so the
// frames are kept by the runtime itself: an invocation pushes the frame of
// the method it calls, managed code may push its own, and either notes
// the source line it has reached. When an exception is raised the frames are
// copied; the invocation that catches it writes the frames between the raise
// and itself into the exception, so the trace ends where the exception left
// managed code.
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace zarvik {
namespace {

struct PendingTrace {
    ZarvikException* exception = nullptr;  // compared only, never followed
    std::vector<ZarvikStackFrame> frames;  // outermost first, as the stack was
};

thread_local std::vector<ZarvikStackFrame> t_frames;
thread_local PendingTrace t_pending;

std::string frame_type_name(const ZarvikClass* klass) {
    char* name = zarvik_type_get_name(&const_cast<ZarvikClass*>(klass)->byval_arg);
    std::string text = name ? name : "";
    zarvik_free(name);
    return text;
}

void append_frame_line(std::string& text, const ZarvikStackFrame& frame) {
    const ZarvikMethod* method = frame.method;
    text += "at ";
    if (method && method->klass) text += frame_type_name(method->klass) + ":" + method->name;
    text += "(";
    if (method) {
        for (size_t i = 0; i < method->params.size(); ++i) {
            if (i > 0) text += ",";
            char* name = zarvik_type_get_name(method->params[i]);
            text += name ? name : "";
            zarvik_free(name);
        }
    }
    char code[32];
    std::snprintf(code, sizeof code, ") (0x%" PRIxPTR ")",
                  reinterpret_cast<uintptr_t>(method ? method->code : nullptr));
    text += code;
    if (frame.file) text += " in: " + std::string(frame.file) + ":" + std::to_string(frame.line);
    text += "\n";
}

}  // namespace

void note_raise_stack(ZarvikException* exception) {
    if (exception->stack_trace) return;
    t_pending.exception = exception;
    t_pending.frames = t_frames;
}

// Called by the invocation that catches the exception with the stack depth
// it entered at: its own frame is at that depth.
void record_caught_stack(ZarvikException* exception, size_t entry_depth) {
    if (exception->stack_trace || t_pending.exception != exception) return;
    std::string text;
    for (size_t i = t_pending.frames.size(); i > entry_depth; --i) append_frame_line(text, t_pending.frames[i - 1]);
    t_pending = PendingTrace();
    exception->stack_trace = zarvik_string_new(text.c_str());
}

StackFrameScope::StackFrameScope(const ZarvikMethod* method, const char* file, int32_t line) {
    t_frames.push_back({method, file, line});
}

StackFrameScope::~StackFrameScope() { t_frames.pop_back(); }

}  // namespace zarvik

extern "C" {

void zarvik_stack_frame_set_location(const char* file, int32_t line) {
    if (zarvik::t_frames.empty()) return;
    zarvik::t_frames.back().file = file;
    zarvik::t_frames.back().line = line;
}

size_t zarvik_stack_frames_capture(ZarvikStackFrame* frames, size_t capacity, size_t skip) {
    const auto& stack = zarvik::t_frames;
    size_t copied = 0;
    for (size_t i = stack.size(); i > 0 && copied < capacity; --i) {
        if (skip > 0) {
            --skip;
            continue;
        }
        frames[copied++] = stack[i - 1];
    }
    return copied;
}

size_t zarvik_stack_frame_count() { return zarvik::t_frames.size(); }

}  // extern "C"

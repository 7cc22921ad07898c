// StackTraceUtility: the engine's text form of managed stack traces. The
// engine calls it by name when it logs script messages and exceptions:
// frames are formatted as
//     Namespace.Class:Method(ParamType, ParamType) (at file:line)
// and the runtime's raw traces (see zarvik_stack_frames_capture) are cleaned
// into the same form, the engine's own frames stripped when asked.
#include <string>
#include <string_view>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/EngineClasses.h"

namespace KovexEngine
{
namespace
{
constexpr std::string_view kNamespaceSeparator = ".";
constexpr std::string_view kMemberSeparator = ":";
constexpr std::string_view kParameterSeparator = ", ";
constexpr std::string_view kMessageSeparator = ": ";
constexpr std::string_view kLineSeparator = "\n";
constexpr std::string_view kOpenBracket = "(";
constexpr std::string_view kCloseBracket = ")";
constexpr std::string_view kLocationPrefix = " (at ";
constexpr std::string_view kRethrowPrefix = "Rethrow as ";
constexpr const char* kNullExceptionMessage = "ExtractStringFromExceptionInternal called with null exception";
constexpr const char* kNotAnExceptionMessage = "ExtractStringFromExceptionInternal called with an non exception.";

// Frames of the logging code itself: no location is printed for them.
struct TypeWithoutLocation
{
    // Both parts have to match exactly, so a script's own class named Debug in another namespace
    // keeps its location.
    std::string_view name, nameSpace;
};
constexpr TypeWithoutLocation kTypesWithoutLocation[] = {
    {"Debug", "KovexEngine"},
    {"Logger", "KovexEngine"},
    {"DebugLogHandler", "KovexEngine"},
    {"Assert", "KovexEngine.Assertions"},
};
// Each prefix ends in a dot, so a class called Systematic is not taken for part of System.
constexpr std::string_view kSystemPrefixes[] = {"System.",   "KovexEngine.", "Zarvik.",
                                                "Platform.", "Internal.",    "Interop."};

// Markers of the runtime's raw trace lines.
constexpr std::string_view kSkipMarker = "(runtime frame)";
// When stripping, the first line that starts with this ends the output: it and everything after it
// are dropped.
constexpr std::string_view kStopMarker = "KovexEngine.StackTraceUtility:";
constexpr std::string_view kCutMarker = " (at";
// Searched for anywhere in a line and applied even without stripping. The last entry has no
// bracket, so it also catches methods such as Debug:LogError.
constexpr std::string_view kFurtherSkipMarkers[] = {
    "KovexEngine.DebugLogHandler:", "KovexEngine.Logger:", "KovexEngine.Debug:Log"};
constexpr std::string_view kLeadingMarker = "at ";
constexpr std::string_view kSpanMarker = " (0x";
constexpr std::string_view kNoiseLiteral = "(managed) ";
constexpr std::string_view kLocationMarker = " in: ";
static_assert(kLocationMarker.size() == 5, "the location is rewritten by removing these 5 characters");

struct StackTraceStatics
{
    ZarvikString* s_ProjectFolder;
};
// Set by RegisterStackTraceUtility. The project folder lives in this class's static data, so
// nothing here can read it before registration.
ZarvikClass* g_StackTraceUtility = nullptr;

std::string ProjectFolder()
{
    return zarvik::Utf8Of(zarvik::Statics<StackTraceStatics>(g_StackTraceUtility)->s_ProjectFolder);
}

// substr clamps to the length of the text, so a text shorter than the prefix simply does not
// match.
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size is tested first because the subtraction would wrap around for a text shorter than
    // the suffix, and substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Text of nothing but white space gives an empty string. Carriage returns go as well, so traces
// with Windows line ends split correctly.
std::string Trimmed(std::string_view text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return std::string();
    const size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

void RemoveAll(std::string& text, std::string_view what)
{
    // An empty search text would be found at the same place forever and the loop would never end;
    // the project folder can be empty.
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

bool HasLocation(const ZarvikClass* klass)
{
    for (const TypeWithoutLocation& type : kTypesWithoutLocation)
        if (klass->name == type.name && klass->name_space == type.nameSpace)
            return false;
    return true;
}

// The runtime's name must be given back with zarvik_free, so it is copied first. A missing name
// becomes empty text.
std::string TypeName(const ZarvikType* type)
{
    char* name = zarvik_type_get_name(type);
    std::string result = name != nullptr ? name : "";
    zarvik_free(name);
    return result;
}

// Writes one line for each frame that has a method and a class and skips the others, so there can
// be fewer lines than frames.
std::string FormatFrames(const ZarvikStackFrame* frames, size_t count)
{
    const std::string s_ProjectFolder = ProjectFolder();
    std::string text;
    text.reserve(255);
    for (size_t i = 0; i < count; ++i)
    {
        const ZarvikMethod* method = frames[i].method;
        if (method == nullptr || method->klass == nullptr)
            continue;
        const ZarvikClass* klass = method->klass;
        if (!klass->name_space.empty())
            text.append(klass->name_space).append(kNamespaceSeparator);
        text.append(klass->name).append(kMemberSeparator).append(method->name).append(kOpenBracket);
        for (size_t p = 0; p < method->params.size(); ++p)
        {
            if (p > 0)
                text.append(kParameterSeparator);
            text.append(TypeName(method->params[p]));
        }
        text.append(kCloseBracket);
        if (frames[i].file != nullptr && HasLocation(klass))
        {
            std::string file = frames[i].file;
            if (!s_ProjectFolder.empty() && StartsWith(file, s_ProjectFolder))
                file.erase(0, s_ProjectFolder.size());
            text.append(kLocationPrefix).append(file).append(kMemberSeparator);
            text.append(std::to_string(frames[i].line)).append(kCloseBracket);
        }
        text.append(kLineSeparator);
    }
    return text;
}

std::string CurrentStack(size_t skip)
{
    std::vector<ZarvikStackFrame> frames(zarvik_stack_frame_count());
    // The capture can return fewer frames than the vector holds, so its result, not the vector's
    // size, limits the formatting.
    const size_t count = zarvik_stack_frames_capture(frames.data(), frames.size(), skip);
    return FormatFrames(frames.data(), count);
}

bool IsSystemType(std::string_view name)
{
    for (std::string_view prefix : kSystemPrefixes)
        if (StartsWith(name, prefix))
            return true;
    return false;
}

} // namespace

void StackTraceUtility_cctor(ZarvikObject*, const ZarvikMethod*)
{
    zarvik::Statics<StackTraceStatics>(g_StackTraceUtility)->s_ProjectFolder = zarvik_string_new("");
}

// The folder is kept exactly as given. Without a trailing separator, the shortened paths start
// with one.
void StackTraceUtility_SetProjectFolder(ZarvikObject*, ZarvikString* folder, const ZarvikMethod*)
{
    zarvik::Statics<StackTraceStatics>(g_StackTraceUtility)->s_ProjectFolder = folder;
}

ZarvikString* StackTraceUtility_ExtractFormattedStackTrace(const ZarvikStackFrame* frames, size_t count)
{
    return zarvik_string_new(FormatFrames(frames, count).c_str());
}

ZarvikString* StackTraceUtility_ExtractStackTrace(ZarvikObject*, const ZarvikMethod*)
{
    return zarvik_string_new(CurrentStack(1).c_str());
}

// Walks from the outer exception to the innermost. The message ends up as the innermost one's, and
// the traces are joined innermost first. If A wraps B, the message is "B: b" and the trace is B's
// trace, then "Rethrow as A: a", then A's trace.
void StackTraceUtility_ExtractStringFromExceptionInternal(ZarvikObject*, ZarvikObject* exceptionObject,
                                                          ZarvikString** message, ZarvikString** stackTrace,
                                                          const ZarvikMethod*)
{
    // Both checks come before the outputs are written, so message and stackTrace stay untouched
    // when this raises.
    if (exceptionObject == nullptr)
        ZarvikRaiseException(zarvik_get_exception_argument(kNullExceptionMessage));
    if (!zarvik_class_has_parent(exceptionObject->klass, zarvik::corlib().exception))
        ZarvikRaiseException(zarvik_get_exception_argument(kNotAnExceptionMessage));
    auto* exception = reinterpret_cast<ZarvikException*>(exceptionObject);
    std::string builder;
    builder.reserve(exception->stack_trace != nullptr ? 2 * zarvik_string_length(exception->stack_trace) : 512);
    std::string messageText;
    std::string text;
    for (ZarvikException* current = exception; current != nullptr; current = current->inner)
    {
        std::string trace = zarvik::Utf8Of(current->stack_trace);
        // The text gathered so far belongs to the outer exceptions, so it goes after the trace of
        // the inner one.
        if (!text.empty())
            trace = trace + std::string(kLineSeparator) + text;
        std::string line = current->header.klass->name;
        const std::string ownMessage = zarvik::Utf8Of(current->message);
        // A blank message adds nothing, so the line is the class name alone, without a dangling
        // separator.
        if (!Trimmed(ownMessage).empty())
            line += std::string(kMessageSeparator) + ownMessage;
        messageText = line;
        text = current->inner != nullptr ? std::string(kRethrowPrefix) + line + std::string(kLineSeparator) + trace
                                         : trace;
    }
    // The stack of this call follows the exception's own trace and shows where the exception was
    // reported from.
    builder.append(text).append(kLineSeparator).append(CurrentStack(1));
    *message = zarvik_string_new(messageText.c_str());
    *stackTrace = zarvik_string_new(builder.c_str());
}

bool StackTraceUtility_IsSystemStacktraceType(ZarvikObject*, ZarvikObject* name, const ZarvikMethod*)
{
    ZarvikObject* text = ZarvikCastClassOrThrow(name, zarvik::corlib().string);
    return IsSystemType(zarvik::Utf8Of(reinterpret_cast<ZarvikString*>(text)));
}

ZarvikString* StackTraceUtility_PostprocessStacktrace(ZarvikObject*, ZarvikString* oldString, bool strip,
                                                      const ZarvikMethod*)
{
    // Null gives a new empty string, so the caller gets a string object in either case.
    if (oldString == nullptr)
        return zarvik_string_new("");
    const std::string old = zarvik::Utf8Of(oldString);
    const std::string s_ProjectFolder = ProjectFolder();
    std::vector<std::string> pieces;
    // The piece after the last line break is kept even when it is empty; the main loop drops empty
    // pieces later.
    for (size_t begin = 0;;)
    {
        const size_t end = old.find('\n', begin);
        pieces.push_back(Trimmed(std::string_view(old).substr(begin, end == std::string::npos ? end : end - begin)));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    std::string builder;
    builder.reserve(old.size());
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        std::string piece = pieces[i];
        if (piece.empty() || piece[0] == '\n' || StartsWith(piece, kSkipMarker))
            continue;
        if (strip && StartsWith(piece, kStopMarker))
            break;
        // In a run of system frames only the last one stays, without its location. From System.A,
        // System.B and Game.C, System.A is dropped, System.B loses its location and Game.C stays
        // whole. The final piece has no successor and is left alone.
        if (strip && i + 1 < pieces.size() && IsSystemType(piece))
        {
            if (IsSystemType(pieces[i + 1]))
                continue;
            const size_t cut = piece.find(kCutMarker);
            if (cut != std::string::npos)
                piece.erase(cut);
        }
        bool further = false;
        for (std::string_view marker : kFurtherSkipMarkers)
            further = further || piece.find(marker) != std::string::npos;
        if (further || (strip && StartsWith(piece, kOpenBracket) && EndsWith(piece, kCloseBracket)))
            continue;
        if (StartsWith(piece, kLeadingMarker))
            piece.erase(0, 3);
        // Cuts an address span from its leading space to the next closing bracket. A span that is
        // never closed stays in the line.
        const size_t span = piece.find(kSpanMarker);
        if (span != std::string::npos)
        {
            const size_t close = piece.find(kCloseBracket, span);
            if (close != std::string::npos)
                piece.erase(span, close - span + 1);
        }
        RemoveAll(piece, kNoiseLiteral);
        // Runs before the backslashes are turned, so the folder must use the same separators as
        // the raw trace to be found.
        RemoveAll(piece, s_ProjectFolder);
        for (char& c : piece)
            if (c == '\\')
                c = '/';
        // The last marker is taken, and it becomes the bracketed form: "Game.A:Run () in: a.cs:7"
        // turns into "Game.A:Run () (at a.cs:7)".
        const size_t location = piece.rfind(kLocationMarker);
        if (location != std::string::npos)
        {
            piece.erase(location, 5);
            piece.insert(location, kLocationPrefix);
            piece.append(kCloseBracket);
        }
        builder.append(piece).append(kLineSeparator);
    }
    return zarvik_string_new(builder.c_str());
}

#include "scripts/engine/StackTraceUtility.bindings.inc"

// Keeps the declared class, because the static constructor and every access to the project folder
// go through this handle.
void RegisterStackTraceUtility(ZarvikImage* image)
{
    g_StackTraceUtility = DeclareStackTraceUtilityClass(image);
}
}

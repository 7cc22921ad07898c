// The registration list of the engine's internal calls. One table holds
// every name made from the managed classes' binding tables, with the native
// body where the scripting bridge itself links it. A name whose body lives
// in an engine module above the bridge has no body here: the module's
// registrar adds it after this table (InternalCallRegistrars.h). Until then,
// and in a player built without that module, the name is registered to a
// body that raises a clear managed exception, so a script that reaches it
// fails loudly instead of finding no function.
#include <array>
#include <cstddef>
#include <utility>

#include "Runtime/Scripting/Bindings/EngineObjectBindings.h"
#include "Runtime/Scripting/ManagedNativeEntries.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingStartup.h"

namespace
{
const char* const kInternalCallNames[] = {
#define ICALL(name, body) name,
#include "Runtime/Scripting/ManagedInternalCalls.inc"
#undef ICALL
};
constexpr const void* BodyAddress(std::nullptr_t)
{
    return nullptr;
}
template <class R, class... A>
const void* BodyAddress(R (*function)(A...))
{
    return reinterpret_cast<const void*>(function);
}
const void* const kInternalCallBodies[] = {
#define ICALL(name, body) BodyAddress(body),
#include "Runtime/Scripting/ManagedInternalCalls.inc"
#undef ICALL
};
constexpr size_t kInternalCallCount = sizeof(kInternalCallNames) / sizeof(kInternalCallNames[0]);

// Called through the managed side's own signature: it reads no argument
// and never returns, so any argument list reaches it safely.
template <size_t Index>
[[noreturn]] void NotAvailable()
{
    RaiseManagedException("System", "NotSupportedException", "%s is not available in this player.",
                          kInternalCallNames[Index]);
}

// One stub per entry, made by a pack expansion in a braced list: a fold
// over the ~700 entries would nest as deep as the table is long, beyond what
// some compilers accept.
using NotAvailableStub = void (*)();
template <size_t... Index>
constexpr std::array<NotAvailableStub, sizeof...(Index)> MakeNotAvailableStubs(std::index_sequence<Index...>)
{
    return {&NotAvailable<Index>...};
}
constexpr auto kNotAvailableStubs = MakeNotAvailableStubs(std::make_index_sequence<kInternalCallCount>());

InternalCallEntry g_Table[kInternalCallCount];
}

void RegisterAllInternalCalls()
{
    for (size_t i = 0; i < kInternalCallCount; ++i)
        scripting_add_internal_call(kInternalCallNames[i], kInternalCallBodies[i] != nullptr
                                                               ? kInternalCallBodies[i]
                                                               : reinterpret_cast<const void*>(kNotAvailableStubs[i]));
    RunInternalCallRegistrars();
}

const InternalCallEntry* GetInternalCallTable(size_t& count)
{
    for (size_t i = 0; i < kInternalCallCount; ++i)
        g_Table[i] = {kInternalCallNames[i], kInternalCallBodies[i]};
    count = kInternalCallCount;
    return g_Table;
}

size_t CountImplementedInternalCalls()
{
    size_t implemented = 0;
    for (const void* body : kInternalCallBodies)
        implemented += body != nullptr ? 1 : 0;
    return implemented;
}

bool IsNotAvailableInternalCall(const void* body)
{
    for (NotAvailableStub stub : kNotAvailableStubs)
        if (reinterpret_cast<const void*>(stub) == body)
            return true;
    return false;
}

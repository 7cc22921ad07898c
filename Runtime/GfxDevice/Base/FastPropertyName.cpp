// The process-wide property-name registry: a hashed map from text to
// identifier holding every name initialised after start-up (registry and
// built-in names alike), the array of registry names by index, and the queue
// of names initialised by static initialisers before the registry existed.
// Scripts intern a name on every by-name property call, so the lookup is a
// hash and one comparison rather than a walk of ordered comparisons.
#include "Runtime/GfxDevice/Base/FastPropertyName.h"

#include <cstring>
#include <unordered_map>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Hash/HashCString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"

namespace
{
struct NameTextHash
{
    size_t operator()(const char* name) const { return HashCString(name); }
};

struct NameTextEqual
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) == 0; }
};

typedef std::unordered_map<const char*, int32_t, NameTextHash, NameTextEqual,
                           LabelAllocator<std::pair<const char* const, int32_t>, MemLabel::Shader>>
    NameMap;

const char kNonInitName[] = "<noninit>";

NameMap* g_NameMap = nullptr;
dynamic_array<const char*>* g_NameArray = nullptr;
int32_t g_NextIndex = 0;

// Filled by static initialisers: zero-initialised storage, no constructor.
struct PendingName
{
    FastPropertyName* target;
    const char* name;
};
const int kMaxPendingNames = 500;
PendingName g_Pending[kMaxPendingNames];
int g_PendingCount = 0;
// Set by the first start of the registry.
bool g_RegistryStarted = false;
// Counts starts and clean-ups: an identifier remembered under another
// count may name something else now.
uint32_t g_RegistryEpoch = 0;

// The last name each thread asked for by text: a script sets the same
// property many times running, and one comparison answers it again.
struct LastLookup
{
    static const size_t kMaxText = 32;
    char text[kMaxText];
    int32_t id;
    uint32_t epoch;
};
thread_local LastLookup t_LastLookup = {{}, -1, ~0u};

extern "C" char __data_start[], _end[];

// Whether the name lives in the program's static data (its data and bss
// segments), where static initialisers keep theirs.
bool InStaticStorage(const void* address)
{
    const char* at = static_cast<const char*>(address);
    return at >= __data_start && at < _end;
}

char* CopyName(const char* name)
{
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(KOVEX_MALLOC(MemLabel::Shader, size));
    if (copy != nullptr)
        memcpy(copy, name, size);
    return copy;
}

int32_t BuiltinIdentifier(const char* name)
{
    int index = FindBuiltinVectorParam(name);
    if (index >= 0)
        return static_cast<int32_t>(kShaderPropBuiltinVectorMask | static_cast<uint32_t>(index));
    index = FindBuiltinMatrixParam(name);
    if (index >= 0)
        return static_cast<int32_t>(kShaderPropBuiltinMatrixMask | static_cast<uint32_t>(index));
    index = FindBuiltinTextureParam(name);
    if (index >= 0)
        return static_cast<int32_t>(kShaderPropBuiltinTextureMask | static_cast<uint32_t>(index));
    return -1;
}
}

void FastPropertyName::Init(const char* name)
{
    if (g_NameMap == nullptr)
    {
        // Once the registry has started, a name met while it is down again
        // (a later boot in the same process, whose start-up records have
        // run) is queued only when static: a name on the stack or the heap
        // is gone by the next start, which would write through it.
        if (g_RegistryStarted && !InStaticStorage(this))
        {
            index = -1;
            return;
        }
        if (g_PendingCount >= kMaxPendingNames)
        {
            ErrorString("Too many shader property names registered before start-up");
            return;
        }
        g_Pending[g_PendingCount++] = PendingName{this, name};
        return;
    }
    NameMap::const_iterator found = g_NameMap->find(name);
    if (found != g_NameMap->end())
    {
        index = found->second;
        return;
    }
    char* copy = CopyName(name);
    if (copy == nullptr)
        return;
    int32_t id = BuiltinIdentifier(name);
    if (id == -1)
    {
        id = g_NextIndex++;
        g_NameArray->push_back(copy);
    }
    g_NameMap->emplace(copy, id);
    index = id;
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return kNonInitName;
    const uint32_t table = static_cast<uint32_t>(index) & kShaderPropBuiltinIndexMask;
    const char* name = nullptr;
    switch (static_cast<uint32_t>(index) & kShaderPropBuiltinMask)
    {
    case kShaderPropBuiltinVectorMask:
        name = GetBuiltinVectorParamName(static_cast<int>(table));
        break;
    case kShaderPropBuiltinMatrixMask:
        name = GetBuiltinMatrixParamName(static_cast<int>(table));
        break;
    case kShaderPropBuiltinTextureMask:
        name = GetBuiltinTextureParamName(static_cast<int>(table));
        break;
    default:
        if (g_NameArray != nullptr && table < g_NameArray->size())
            name = (*g_NameArray)[table];
        break;
    }
    return name != nullptr ? name : kNonInitName;
}

int32_t FastPropertyName::GetID(const char* name)
{
    // Before start-up there is nothing to answer with, and queueing the
    // temporary below would leave the replay writing through a pointer to a
    // value that is long gone.
    if (g_NameMap == nullptr)
        return -1;
    LastLookup& last = t_LastLookup;
    if (last.epoch == g_RegistryEpoch && strcmp(last.text, name) == 0)
        return last.id;
    NameMap::const_iterator found = g_NameMap->find(name);
    int32_t id;
    if (found != g_NameMap->end())
    {
        id = found->second;
    }
    else
    {
        FastPropertyName temporary;
        temporary.Init(name);
        id = temporary.index;
    }
    const size_t length = strlen(name);
    if (id != -1 && length < LastLookup::kMaxText)
    {
        memcpy(last.text, name, length + 1);
        last.id = id;
        last.epoch = g_RegistryEpoch;
    }
    return id;
}

uint32_t FastPropertyName::NameHash(const char* name)
{
    return CRC32End(CRC32Update(CRC32Begin(), name, strlen(name))) & 0x0FFFFFFFu;
}

int32_t FastPropertyName::FindByHash(uint32_t hash)
{
    if (g_NameMap == nullptr)
        return -1;
    // Of names sharing a hash, the greatest by text answers, whatever the
    // map's order.
    int32_t result = -1;
    const char* answered = nullptr;
    for (const auto& entry : *g_NameMap)
        if (NameHash(entry.first) == hash && (answered == nullptr || strcmp(entry.first, answered) > 0))
        {
            answered = entry.first;
            result = entry.second;
        }
    return result;
}

void FastPropertyName::InitRegistry()
{
    if (g_NameMap != nullptr)
        return;
    g_NameMap = KOVEX_NEW(NameMap, MemLabel::Shader)();
    g_NameArray = KOVEX_NEW(dynamic_array<const char*>, MemLabel::Shader)(MemLabel::DynamicArray);
    g_NextIndex = 0;
    g_RegistryStarted = true;
    ++g_RegistryEpoch;
    for (int i = 0; i < g_PendingCount; ++i)
        g_Pending[i].target->Init(g_Pending[i].name);
}

void FastPropertyName::CleanupRegistry()
{
    if (g_NameMap == nullptr)
        return;
    for (auto& entry : *g_NameMap)
        KOVEX_FREE(MemLabel::Shader, const_cast<char*>(entry.first));
    KOVEX_DELETE(g_NameMap, MemLabel::Shader);
    KOVEX_DELETE(g_NameArray, MemLabel::Shader);
    g_NameMap = nullptr;
    g_NameArray = nullptr;
    g_NextIndex = 0;
    ++g_RegistryEpoch;
}

bool FastPropertyName::RegistryExists()
{
    return g_NameMap != nullptr;
}

namespace
{
void InitRegistryCallback(void*)
{
    FastPropertyName::InitRegistry();
}
void CleanupRegistryCallback(void*)
{
    FastPropertyName::CleanupRegistry();
}
const InitCleanupRegistration g_RegistryCallbacks(InitRegistryCallback, CleanupRegistryCallback, 0);
}

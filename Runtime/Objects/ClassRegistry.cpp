// Class map, name map, callbacks table and derivation matrix. All of it is
// written during start-up on the main thread and read without locks after.
#include "Runtime/Objects/ClassRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

// One row of 327 bits per derived class, one column per base. It is all zero until
// InitializeAllClasses fills it, so IsDerivedFrom answers false for everything before that.
uint32_t g_ClassDerivationMatrix[kClassDerivationMatrixWords];

namespace
{
struct ClassCallbacks
{
    ClassCallback registerClass;
    ClassCallback initialize;
    ClassCallback postInitialize;
    ClassCallback cleanup;
};

// Compares characters, not addresses, so a name is found from any copy of its text. The map stores
// only the pointer, so a registered name must outlive the registry.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Ordered by class ID; GetHighestDerivedClassID relies on that order.
typedef std::map<int, RTTI, std::less<int>, LabelAllocator<std::pair<const int, RTTI>, MemLabel::BaseObject>> ClassMap;
typedef std::map<const char*, int, CStringLess, LabelAllocator<std::pair<const char* const, int>, MemLabel::BaseObject>>
    NameMap;

ClassMap* g_ClassMap;
// The classes below the derivation matrix's size by ID, pointing into the
// class map (whose entries never move): every object produced asks for its
// class, which a tree walk made a cost of each object loaded.
const RTTI* g_ClassByID[kClassDerivationMatrixSize];
NameMap* g_NameMap;
// Indexed directly by class ID; IDs nobody registered leave entries whose callbacks are all null.
dynamic_array<ClassCallbacks>* g_ClassCallbacks;

ClassMap& Classes()
{
    if (g_ClassMap == nullptr)
        g_ClassMap = KOVEX_NEW(ClassMap, MemLabel::BaseObject)();
    return *g_ClassMap;
}

NameMap& Names()
{
    if (g_NameMap == nullptr)
        g_NameMap = KOVEX_NEW(NameMap, MemLabel::BaseObject)();
    return *g_NameMap;
}

void SetMatrixBit(int derived, int base, bool value)
{
    // Must match the formula in IsDerivedFrom. For derived 2 and base 1 the bit is 2 * 327 + 1 =
    // 655, which is bit 15 of word 20. Both IDs must lie in 0 to 326, as nothing is checked here.
    const uint32_t bit = static_cast<uint32_t>(derived) * kClassDerivationMatrixSize + base;
    if (value)
        g_ClassDerivationMatrix[bit >> 5] |= 1u << (bit & 31);
    else
        g_ClassDerivationMatrix[bit >> 5] &= ~(1u << (bit & 31));
}

// Runs one phase, chosen by the member pointer, in ascending class ID order rather than base
// before derived.
void CallEveryCallback(ClassCallback ClassCallbacks::*member)
{
    if (g_ClassCallbacks == nullptr)
        return;
    // A callback may register more callbacks: index, do not iterate.
    for (size_t i = 0; i < g_ClassCallbacks->size(); ++i)
    {
        // The pointer is copied out first because a callback that registers another class may grow
        // the array and move its entries.
        ClassCallback callback = (*g_ClassCallbacks)[i].*member;
        if (callback != nullptr)
            callback();
    }
}
}

void Object::RegisterClass(int classID, int baseClassID, const char* name, int instanceSize, ObjectFactory factory,
                           bool isAbstract)
{
    ClassMap& classes = Classes();
    // The first registration of an ID wins; a repeat changes neither the entry nor the name map.
    if (classes.find(classID) != classes.end())
        return;
    // The base is resolved once, here, so it must already be registered. Otherwise the pointer
    // stays null and the chain of bases ends at this class.
    const RTTI* base = ClassIDToRTTI(baseClassID);
    RTTI& entry = classes[classID];
    entry = RTTI{base, factory, classID, name, instanceSize, isAbstract};
    if (classID >= 0 && classID < kClassDerivationMatrixSize)
        g_ClassByID[classID] = &entry;
    Names()[name] = classID;
}

const RTTI* Object::ClassIDToRTTI(int classID)
{
    // IDs 0 to 326 are answered from the array, with null for an unregistered one; 327 and above,
    // or negative ones, need the map search.
    if (classID >= 0 && classID < kClassDerivationMatrixSize)
        return g_ClassByID[classID];
    if (g_ClassMap == nullptr)
        return nullptr;
    ClassMap::const_iterator found = g_ClassMap->find(classID);
    return found == g_ClassMap->end() ? nullptr : &found->second;
}

const char* Object::ClassIDToString(int classID)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    return rtti != nullptr ? rtti->className : "";
}

int Object::StringToClassID(const char* name)
{
    // A null name must be turned away here, since the map's comparison passes it to strcmp.
    if (g_NameMap == nullptr || name == nullptr)
        return -1;
    NameMap::const_iterator found = g_NameMap->find(name);
    return found == g_NameMap->end() ? -1 : found->second;
}

int GetSuperClassID(int classID)
{
    const RTTI* rtti = Object::ClassIDToRTTI(classID);
    // Zero is returned both for an unregistered class and for one without a base, so the result
    // alone does not tell them apart.
    return rtti != nullptr && rtti->base != nullptr ? rtti->base->classID : 0;
}

int GetHighestDerivedClassID(int baseClassID)
{
    int highest = -1;
    if (g_ClassMap == nullptr)
        return highest;
    // IDs come in ascending order, so the last match is the highest. The base class matches
    // itself, while IDs from 327 up never match because they lie outside the matrix.
    for (const auto& entry : *g_ClassMap)
        if (IsDerivedFrom(entry.first, baseClassID))
            highest = entry.first;
    return highest;
}

// Appends to output without clearing it, in ascending ID order. The base class itself is included,
// unless it is abstract and onlyNonAbstract is set.
void Object::FindAllDerivedClasses(int baseClassID, dynamic_array<int32_t>& output, bool onlyNonAbstract)
{
    if (g_ClassMap == nullptr)
        return;
    for (const auto& entry : *g_ClassMap)
    {
        if (!IsDerivedFrom(entry.first, baseClassID))
            continue;
        if (onlyNonAbstract && entry.second.isAbstract)
            continue;
        output.push_back(entry.first);
    }
}

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initialize,
                            ClassCallback postInitialize, ClassCallback cleanup)
{
    if (classID < 0)
        return;
    if (g_ClassCallbacks == nullptr)
        g_ClassCallbacks = KOVEX_NEW(dynamic_array<ClassCallbacks>, MemLabel::BaseObject)(MemLabel::BaseObject);
    // Grows the table just far enough: ID 5 in an empty table makes six entries, the first five
    // with null callbacks.
    if (g_ClassCallbacks->size() < static_cast<size_t>(classID) + 1)
        g_ClassCallbacks->resize_initialized(classID + 1, ClassCallbacks{});
    ClassCallbacks& entry = (*g_ClassCallbacks)[classID];
    if (entry.registerClass || entry.initialize || entry.postInitialize || entry.cleanup)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique",
                      classID);
        ReportDebugMessage(message, 0, __FILE__, __LINE__, kLogSeriousError, 0);
    }
    // Unlike RegisterClass, a repeated registration is reported and then replaces the earlier
    // callbacks.
    entry = ClassCallbacks{registerClass, initialize, postInitialize, cleanup};
}

namespace
{
// The entry of a class already in the list; null for any other.
ClassCallbacks* RegisteredCallbacksOf(int classID)
{
    // An unregistered ID within the table's size also gets an entry, with null callbacks. The
    // pointer holds only until the table next grows.
    if (g_ClassCallbacks == nullptr || classID < 0 || static_cast<size_t>(classID) >= g_ClassCallbacks->size())
        return nullptr;
    return &(*g_ClassCallbacks)[classID];
}
} // namespace

void SetClassLifecycleCallbacks(int classID, ClassCallback initialize, ClassCallback cleanup)
{
    if (ClassCallbacks* entry = RegisteredCallbacksOf(classID))
    {
        // The registerClass and postInitialize callbacks are kept. Passing null drops a callback,
        // and an ID beyond the table is ignored.
        entry->initialize = initialize;
        entry->cleanup = cleanup;
    }
}

void SetClassPostInitializeCallback(int classID, ClassCallback postInitialize)
{
    if (ClassCallbacks* entry = RegisteredCallbacksOf(classID))
        entry->postInitialize = postInitialize;
}

void Object::InitializeAllClasses()
{
    // Registration has to finish first, since the matrix is computed from the base pointers it
    // sets.
    CallEveryCallback(&ClassCallbacks::registerClass);

    const int n = kClassDerivationMatrixSize;
    bool registered[kClassDerivationMatrixSize];
    for (int i = 0; i < n; ++i)
        registered[i] = ClassIDToRTTI(i) != nullptr;
    std::memset(g_ClassDerivationMatrix, 0, sizeof(g_ClassDerivationMatrix));
    for (int i = 0; i < n; ++i)
    {
        if (!registered[i])
            continue;
        for (int j = 0; j < n; ++j)
        {
            if (!registered[j])
                continue;
            const RTTI* target = ClassIDToRTTI(j);
            bool derives = false;
            // The walk starts at the class itself, so every registered class derives from itself.
            // With C based on B and B on A, row C gets the bits for C, B and A. Comparing pointers
            // is enough because each class has a single RTTI entry.
            for (const RTTI* walk = ClassIDToRTTI(i); walk != nullptr; walk = walk->base)
                if (walk == target)
                {
                    derives = true;
                    break;
                }
            SetMatrixBit(i, j, derives);
        }
    }
}

void CallInitializeClassCallbacks()
{
    CallEveryCallback(&ClassCallbacks::initialize);
}

void CallPostInitializeClassCallbacks()
{
    CallEveryCallback(&ClassCallbacks::postInitialize);
}

void CallCleanupClassCallbacks()
{
    CallEveryCallback(&ClassCallbacks::cleanup);
    // The table is freed once the callbacks have run, so later phase calls find none and return at
    // once.
    KOVEX_DELETE(g_ClassCallbacks, MemLabel::BaseObject);
    g_ClassCallbacks = nullptr;
}

void ClearClassRegistry()
{
    KOVEX_DELETE(g_ClassMap, MemLabel::BaseObject);
    KOVEX_DELETE(g_NameMap, MemLabel::BaseObject);
    KOVEX_DELETE(g_ClassCallbacks, MemLabel::BaseObject);
    g_ClassMap = nullptr;
    g_NameMap = nullptr;
    g_ClassCallbacks = nullptr;
    // These pointers lead into the class map just freed, so they must be cleared with it. The
    // matrix is cleared too, because IsDerivedFrom reads it without consulting the map.
    std::memset(g_ClassByID, 0, sizeof(g_ClassByID));
    std::memset(g_ClassDerivationMatrix, 0, sizeof(g_ClassDerivationMatrix));
}

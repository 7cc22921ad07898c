// The opaque handles the engine passes through the scripting layer. The
// object model holds them (an object caches its managed wrapper), so they
// live with it.
#pragma once

#include "platform/zarvik/Zarvik.h"

#include <cstdint>

typedef ZarvikObject* ScriptingObjectPtr;
typedef ZarvikString* ScriptingStringPtr;
typedef ZarvikArray* ScriptingArrayPtr;
typedef ZarvikException* ScriptingExceptionPtr;
typedef ZarvikClass* ScriptingClassPtr;
typedef const ZarvikMethod* ScriptingMethodPtr;
typedef ZarvikField* ScriptingFieldPtr;
typedef ZarvikType* ScriptingTypePtr;
typedef ZarvikImage* ScriptingImagePtr;
typedef ZarvikDomain* ScriptingDomainPtr;
typedef ZarvikThread* ScriptingThreadPtr;
typedef uint32_t ScriptingGCHandle;

// A method as the engine keeps it: the method and one flag byte this
// system leaves at 0.
struct ScriptingMethodHandle
{
    ScriptingMethodPtr method = nullptr;
    uint8_t flags = 0;
};

// Filter flags of the method search.
enum ScriptingMethodFilter : int
{
    kScriptingMethodInstanceOnly = 1,  // rejects static methods
    kScriptingMethodStaticOnly = 2,    // rejects instance methods
    kScriptingMethodNoArguments = 4,   // rejects methods with parameters
    kScriptingMethodNoBaseClasses = 8, // the class alone
};

// The two global tables of the safe read: older field names a class still
// accepts, keyed by (enclosing type, current name), and the conversion
// functions between a stored and a requested type. Both are made during
// start-up (label Serialization), written only then and read without locks
// afterwards.
#pragma once

#include <string_view>

class SafeReadTransfer;

// Reads the stored value at the safe read's current field, converts it and
// stores it at data with the requested type's width.
typedef bool ConversionFunction(void* data, SafeReadTransfer& transfer);

void RegisterAllowNameConversion(const char* enclosingType, const char* olderName, const char* currentName);
// Whether any older name is registered for (enclosingType, name).
bool HasOlderNames(const char* enclosingType, const char* name);
// Whether storedName is registered as an older name of (enclosingType, name).
bool IsAllowedOlderName(const char* enclosingType, const char* name, const char* storedName);
// Calls visit with each older name registered for (enclosingType, name).
void VisitOlderNames(const char* enclosingType, const char* name, void* context,
                     void (*visit)(void* context, const char* olderName));

// Replaces an earlier registration of the same pair.
void RegisterConversionFunction(const char* storedType, const char* requestedType, ConversionFunction* function);
ConversionFunction* FindConversionFunction(const char* storedType, const char* requestedType);

// The 75 conversions between the scalar types; the persistent manager
// registers them when it is made and clears them when it goes.
void RegisterSafeReadConversions();
void ClearConversionFunctions();

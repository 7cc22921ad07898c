// The values of a notification's user info as scripts see them: the
// platform's dictionaries, arrays, texts, data, dates and numbers turned
// into the class library's Hashtable, ArrayList, strings, byte lists,
// DateTime and boxed numbers, and back.
#pragma once

#include <optional>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "platform/foundation/Value.h"

// A managed object for the value; null for a value that converts to
// nothing (null, and entries or elements holding such values are left out).
ScriptingObjectPtr ConvertSystemObjectToManaged(const Value& value);
// The value of a managed object: a Hashtable becomes a dictionary (string
// keys only), a list of bytes data, any other list an array, a string text,
// a DateTime a date (universal time), a boxed number a number (a float and
// a 64-bit integer keep their width and come back as such). Nothing for
// null or another class. A key that is not a string, a byte list holding
// something else, or nesting too deep for a user info (a table holding
// itself) raises KovexException "Invalid key/value type.".
std::optional<Value> ConvertManagedToSystemObject(ScriptingObjectPtr object);

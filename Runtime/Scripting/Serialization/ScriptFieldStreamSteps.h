// A stream read of a script object's fields as a flat list of steps, made
// once from the class's command list: spans of plain fields, strings and
// arrays of plain values are read by one loop with every read inline, and
// every other command (references, lists, class records, arrays of records,
// wrapped engine types, callbacks) runs as the command list runs it. The
// fields of value-type records become steps of their own at their places in
// the object. The steps read exactly what the command list reads.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class StreamReadTransfer;
struct SerializationCommandList;
struct SerializationElementBudget;

enum StreamReadStepKind : uint8_t
{
    kStepPlainSpan,  // spanBytes at offset
    kStepString,     // the string at offset
    kStepPlainArray, // the array at offset, of elements of elementSize bytes
    kStepCommand,    // command, on the object or on the record at recordAt
};

struct StreamReadStep
{
    StreamReadStepKind kind;
    uint8_t alignAfter;
    uint8_t elementSize;
    uint16_t spanBytes;
    int32_t offset; // from the object's start
    int32_t command;
    // A command on a value-type record: where the record's data lies from
    // the object's start; -1 for the object itself.
    int32_t recordAt;
    // The element class of a plain array; the class of the record a command
    // runs on.
    ScriptingClassPtr klass;
};

// Makes the steps of a stream read's command list (list.streamReadSteps).
void BuildStreamReadSteps(SerializationCommandList& list);

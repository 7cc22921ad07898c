#include "Runtime/Scripting/Serialization/ScriptFieldCommandRuns.h"

namespace ScriptFields
{
void RunCursor(SerializationCommandCursor& cursor, void* transfer, const ScriptingInstance& instance,
               SerializationElementBudget* elementBudget)
{
    SerializationCommandContext context{instance, &cursor, transfer, nullptr, elementBudget};
    while (cursor.next != cursor.end)
    {
        const SerializationCommand* command = cursor.next;
        cursor.next = command + 1;
        cursor.remaining = static_cast<int32_t>(cursor.end - cursor.next);
        command->body(command->args, context);
    }
}

void RunList(const SerializationCommandList& list, void* transfer, const ScriptingInstance& instance,
             SerializationElementBudget* elementBudget)
{
    const SerializationCommand* first = list.commands.data();
    const int32_t count = static_cast<int32_t>(list.commands.size());
    SerializationCommandCursor cursor{first, first, first + count, count, count};
    RunCursor(cursor, transfer, instance, elementBudget);
}

SerializationCommandCursor TakeNested(SerializationCommandContext& context, int32_t count)
{
    SerializationCommandCursor& outer = *context.cursor;
    const SerializationCommand* first = outer.next;
    outer.next += count;
    outer.remaining = static_cast<int32_t>(outer.end - outer.next);
    return SerializationCommandCursor{first, first, first + count, count, count};
}

void RunNested(SerializationCommandCursor& nested, const SerializationCommandContext& context,
               const ScriptingInstance& instance)
{
    nested.next = nested.begin;
    nested.remaining = nested.count;
    RunCursor(nested, context.transfer, instance, context.elementBudget);
}

uint64_t MinimumRecordBytes(const SerializationCommandCursor& nested)
{
    uint64_t bytes = 0;
    for (const SerializationCommand* command = nested.begin; command < nested.end; ++command)
    {
        bytes += command->args.minStreamBytes;
        if (command->args.shape == kCommandRecordArray)
            command += command->args.nestedCount;
    }
    return bytes;
}
} // namespace ScriptFields

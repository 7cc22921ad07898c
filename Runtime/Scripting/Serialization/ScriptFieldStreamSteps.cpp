#include "Runtime/Scripting/Serialization/ScriptFieldStreamSteps.h"

#include "Runtime/Scripting/Serialization/ScriptFieldCommandBodies.h"

namespace ScriptFields
{
namespace
{
using Reader = StreamReadTransfer;

// Where the commands of a range write: fields at adjust + their offset from
// the object's start; commands that stay commands run on the object
// (recordAt -1) or on the value-type record at recordAt.
struct StepFrame
{
    int32_t adjust;
    int32_t recordAt;
    ScriptingClassPtr recordClass;
};

bool HasNestedCommands(SerializationCommandShape shape)
{
    return shape == kCommandPlainRun || shape == kCommandNestedRecord || shape == kCommandRecordArray;
}

void AddSteps(const SerializationCommand* commands, int32_t first, int32_t end, const StepFrame& frame,
              dynamic_array<StreamReadStep>& steps)
{
    for (int32_t index = first; index < end;)
    {
        const SerializationCommand& command = commands[index];
        const SerializationCommandArgs& args = command.args;
        const int32_t next = index + 1 + (HasNestedCommands(args.shape) ? args.nestedCount : 0);
        const int32_t offset = frame.adjust + args.accessor.offset;
        StreamReadStep step{};
        if (command.body == &PlainRunCommand<Reader>)
        {
            // One step per span; the span's last field says whether it aligns.
            for (int32_t field = index + 1; field < next; field += commands[field].args.nestedCount)
            {
                const SerializationCommandArgs& span = commands[field].args;
                step.kind = kStepPlainSpan;
                step.spanBytes = span.spanBytes;
                step.offset = frame.adjust + span.accessor.offset;
                step.alignAfter = commands[field + span.nestedCount - 1].args.alignAfter;
                steps.push_back(step);
            }
        }
        else if (command.body == &StringFieldCommand<Reader>)
        {
            step.kind = kStepString;
            step.offset = offset;
            steps.push_back(step);
        }
        else if (command.body == &ArrayFieldCommand<Reader> && args.accessor.typeCode == kTypeSzArray &&
                 args.rawElementSize != 0)
        {
            step.kind = kStepPlainArray;
            step.offset = offset;
            step.elementSize = args.rawElementSize;
            step.alignAfter = args.alignAfter;
            step.klass = args.accessor.valueClass;
            steps.push_back(step);
        }
        else if (command.body == &NestedRecordCommand<Reader> && args.accessor.typeCode == kTypeValueType)
        {
            // The record's data lies inside the object, as FieldAddress
            // finds it; its fields' offsets count a header it does not have.
            const StepFrame record{offset - kHeaderSize, offset, args.accessor.fieldClass};
            AddSteps(commands, index + 1, next, record, steps);
        }
        else
        {
            step.kind = kStepCommand;
            step.command = index;
            step.recordAt = frame.recordAt;
            step.klass = frame.recordClass;
            steps.push_back(step);
        }
        index = next;
    }
}

} // namespace

// A command that is not a step runs with a cursor over itself and the
// commands nested behind it.
void RunCommandStep(const SerializationCommandList& list, const StreamReadStep& step, StreamReadTransfer& transfer,
                    ScriptingObjectPtr object, ScriptingClassPtr klass, SerializationElementBudget* elementBudget)
{
    const SerializationCommand* command = list.commands.data() + step.command;
    const int32_t nested = HasNestedCommands(command->args.shape) ? command->args.nestedCount : 0;
    SerializationCommandCursor cursor{command, command + 1, command + 1 + nested, nested, nested + 1};
    const ScriptingInstance instance =
        step.recordAt < 0 ? ScriptingInstance{true, object, klass}
                          : ScriptingInstance{false, reinterpret_cast<uint8_t*>(object) + step.recordAt, step.klass};
    SerializationCommandContext context{instance, &cursor, &transfer, nullptr, elementBudget};
    command->body(command->args, context);
}

} // namespace ScriptFields

void BuildStreamReadSteps(SerializationCommandList& list)
{
    using namespace ScriptFields;
    list.streamReadSteps.clear();
    AddSteps(list.commands.data(), 0, static_cast<int32_t>(list.commands.size()), StepFrame{0, -1, nullptr},
             list.streamReadSteps);
}

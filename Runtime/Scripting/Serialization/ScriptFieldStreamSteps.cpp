#include "Runtime/Scripting/Serialization/ScriptFieldStreamSteps.h"

#include "Runtime/Scripting/Serialization/ScriptFieldCommandBodies.h"
#include "Runtime/Serialize/ShortCopy.h"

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

// A command that is not a step runs with a cursor over itself and the
// commands nested behind it.
void RunCommandStep(const SerializationCommandList& list, const StreamReadStep& step, Reader& transfer,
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

// The reader's cursor stays in a window while the steps read inside the
// locked block; every other read gets it back first and the window is
// taken again after.
class WindowedReader
{
public:
    explicit WindowedReader(Reader& transfer)
        : m_Transfer(transfer), m_Reader(transfer.GetCachedReader()), m_Window(m_Reader.TakeWindow())
    {
    }
    ~WindowedReader() { m_Reader.GiveBack(m_Window); }

    Reader& Lend()
    {
        m_Reader.GiveBack(m_Window);
        return m_Transfer;
    }
    void Return() { m_Window = m_Reader.TakeWindow(); }

    // A span's bytes; at block ends as the plain-run command reads them.
    void ReadSpan(uint8_t* out, size_t size)
    {
        if (!TakeBytes(out, size))
        {
            ReadPlainBytes(Lend(), out, size, 1);
            Return();
        }
    }
    // An array's elements; at block ends as the array command reads them.
    void ReadBytes(uint8_t* out, size_t size)
    {
        if (!TakeBytes(out, size))
        {
            Lend().GetCachedReader().Read(out, size);
            Return();
        }
    }
    // Counts and lengths: 4 bytes, the reader's own read at block ends.
    uint32_t ReadCount()
    {
        uint32_t count;
        if (m_Window.Holds(sizeof(count)))
        {
            std::memcpy(&count, m_Window.cursor, sizeof(count));
            m_Window.cursor += sizeof(count);
            return count;
        }
        Lend().TransferBasicData(count);
        Return();
        return count;
    }
    void Align() { m_Window.Align4(); }
    // CheckAvailable at the window's cursor.
    bool CheckAvailable(uint64_t count) { return m_Reader.CheckAvailable(m_Reader.PositionAt(m_Window), count); }

    void ReadString(ScriptingStringPtr& slot)
    {
        if (KeepHeldString(m_Reader, m_Window, false, slot))
            return;
        slot = ReadStreamString(Lend(), slot);
        Return();
    }

    // As ReadRawElementsInPlace and the array command around it: the array
    // the field holds is kept when its length fits.
    void ReadPlainArray(const StreamReadStep& step, ScriptingArrayPtr& slot)
    {
        ScriptingArrayPtr array = slot;
        uint32_t count = ReadCount();
        if (!CheckAvailable(uint64_t(count) * step.elementSize))
            count = 0;
        if (array == nullptr || zarvik_array_length32(array) != static_cast<int32_t>(count))
            array = NewScriptingArray(step.klass, static_cast<int32_t>(count));
        if (count > 0)
            ReadBytes(reinterpret_cast<uint8_t*>(zarvik_array_data(array)), size_t(count) * step.elementSize);
        if (step.alignAfter)
            Align();
        slot = array;
    }

private:
    // Bytes that lie in the block, copied from the window.
    bool TakeBytes(uint8_t* out, size_t size)
    {
        if (!m_Window.Holds(size))
            return false;
        CopyShortBytes(out, m_Window.cursor, size);
        m_Window.cursor += size;
        return true;
    }

    Reader& m_Transfer;
    CachedReader& m_Reader;
    CachedReader::Window m_Window;
};
} // namespace
} // namespace ScriptFields

void BuildStreamReadSteps(SerializationCommandList& list)
{
    using namespace ScriptFields;
    list.streamReadSteps.clear();
    AddSteps(list.commands.data(), 0, static_cast<int32_t>(list.commands.size()), StepFrame{0, -1, nullptr},
             list.streamReadSteps);
}

void RunStreamReadSteps(const SerializationCommandList& list, StreamReadTransfer& transfer, ScriptingObjectPtr object,
                        ScriptingClassPtr klass, SerializationElementBudget* elementBudget)
{
    using namespace ScriptFields;
    uint8_t* const base = reinterpret_cast<uint8_t*>(object);
    WindowedReader reader(transfer);
    for (const StreamReadStep& step : list.streamReadSteps)
    {
        uint8_t* const field = base + step.offset;
        switch (step.kind)
        {
        case kStepPlainSpan:
            reader.ReadSpan(field, step.spanBytes);
            if (step.alignAfter)
                reader.Align();
            break;
        case kStepString:
            reader.ReadString(*reinterpret_cast<ScriptingStringPtr*>(field));
            break;
        case kStepPlainArray:
            reader.ReadPlainArray(step, *reinterpret_cast<ScriptingArrayPtr*>(field));
            break;
        case kStepCommand:
            RunCommandStep(list, step, reader.Lend(), object, klass, elementBudget);
            reader.Return();
            break;
        }
    }
}

// Running a stream read's steps (ScriptFieldStreamSteps.h) against an
// object; in a header so that its one caller, the transfer of script
// fields, may take it inline.
#pragma once

#include "Runtime/Scripting/Serialization/ScriptFieldCommandBodies.h"
#include "Runtime/Scripting/Serialization/ScriptFieldStreamSteps.h"
#include "Runtime/Serialize/ShortCopy.h"

namespace ScriptFields
{
// A command that is not a step runs with a cursor over itself and the
// commands nested behind it.
void RunCommandStep(const SerializationCommandList& list, const StreamReadStep& step, StreamReadTransfer& transfer,
                    ScriptingObjectPtr object, ScriptingClassPtr klass, SerializationElementBudget* elementBudget);

// The reader's cursor stays in a window while the steps read inside the
// locked block; every other read gets it back first and the window is
// taken again after.
class WindowedReader
{
public:
    explicit WindowedReader(StreamReadTransfer& transfer)
        : m_Transfer(transfer), m_Reader(transfer.GetCachedReader()), m_Window(m_Reader.TakeWindow())
    {
    }
    ~WindowedReader() { m_Reader.GiveBack(m_Window); }

    StreamReadTransfer& Lend()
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

    StreamReadTransfer& m_Transfer;
    CachedReader& m_Reader;
    CachedReader::Window m_Window;
};

// Reads the fields of object (not null) as the list's commands would.
inline void RunStreamReadSteps(const SerializationCommandList& list, StreamReadTransfer& transfer,
                               ScriptingObjectPtr object, ScriptingClassPtr klass,
                               SerializationElementBudget* elementBudget)
{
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
} // namespace ScriptFields

/*
 * Pairs a fixed list of names with their CRC-32 identifiers and serves them by position. The
 * constructor of the table hashes the whole list, and both lookups go through one shared static
 * table, so the hashing happens once. Positions matter as much as names, because the header
 * publishes some of them as constants.
 */
#include "Runtime/Kinetra/Values/PortNames.h"

#include <cstring>

#include "Runtime/Core/Hash/CRC32.h"

namespace kinetra
{
namespace
{
// Keep the order: counting from 0, GravityWeight is entry 43, PositionX 92 and ScaleZ 101, as the
// header's constants say. A new name also needs a larger kPortNameCount; with too few names the
// remaining pointers would be null and strlen would read through them.
const char* const kPortNames[kPortNameCount] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
    "DynamicCurve",
};

struct PortNameTable
{
    PortName entries[kPortNameCount] = {};
    PortNameTable()
    {
        for (uint32_t i = 0; i < kPortNameCount; ++i)
        {
            entries[i].name = kPortNames[i];
            // The hash covers the characters without the terminating zero, so an identifier made
            // elsewhere must leave it out too.
            entries[i].id = CRC32End(CRC32Update(CRC32Begin(), kPortNames[i], std::strlen(kPortNames[i])));
        }
    }
};
}

const PortName* GetPortNameTable()
{
    // A function-local static is built once, under the compiler's guard.
    static const PortNameTable table;
    // The array has no end marker; callers bound their loops with kPortNameCount.
    return table.entries;
}

uint32_t GetPortNameID(uint32_t index)
{
    return index < kPortNameCount ? GetPortNameTable()[index].id : 0;
}
}

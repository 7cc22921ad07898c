// The kit's memory budget and CPU cores per linked data: the handle whose
// material is being generated gets the active budget, the one before it the
// idle budget, through the kit's hardware-resources record.
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Substance/SubstanceLinkedData.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "platform/substance/SubstanceKit.h"
#include "platform/system/SystemInfo.h"

namespace
{
constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint8_t kCoreUsable = 9, kCoreUnusable = 1;
}

// Levels 0 to 3 give 64 MiB, 128 MiB, 256 MiB and 0; any other level gives 1, which
// SetMemoryBudget checks for.
uint64_t SubstanceSystem::BudgetOfLevel(int level)
{
    switch (level)
    {
    case 0:
        return 64 * kMiB;
    case 1:
        return 128 * kMiB;
    case 2:
        return 256 * kMiB;
    case 3:
        return 0;
    default:
        return 1;
    }
}

// Mode 1 allows one core, mode 2 half the processors but at least one, and other modes all cores
// of the record. In mode 2, 6 processors mark 3 cores usable, and a count of 1 or 0 marks one.
void SubstanceSystem::FillHardwareRecord(uint8_t record[112], int cpuUseMode, int processorCount, uint64_t budget)
{
    std::memset(record, 0, kSubstanceHardwareRecordSize);
    int usable = kSubstanceHardwareCoreCount;
    if (cpuUseMode == 1)
        usable = 1;
    else if (cpuUseMode == 2)
        usable = std::max(1, processorCount > 0 ? processorCount / 2 : 0);
    for (int core = 0; core < kSubstanceHardwareCoreCount; ++core)
        record[kSubstanceHardwareCoresOffset + core] = core < usable ? kCoreUsable : kCoreUnusable;
    std::memcpy(record + kSubstanceHardwareBudgetOffset, &budget, sizeof budget);
}

void SubstanceSystem::SetMemoryBudget(SubstanceLinkedData* linked, bool active, bool grow)
{
    if (linked == nullptr || linked->handle == nullptr)
        return;
    // The raised level stays with the record, so a later activation uses it too.
    if (grow)
        ++linked->budgetLevel;
    uint64_t budget = BudgetOfLevel(active ? linked->budgetLevel : linked->idleLevel);
    // An idle record may get 1, as its default level 4 does, but an active one gets 64 MiB in its
    // place.
    if (active && budget == 1)
        budget = 64 * kMiB;
    uint8_t record[kSubstanceHardwareRecordSize];
    FillHardwareRecord(record, m_CPUUseMode, systeminfo::GetProcessorCount(), budget);
    if (substanceHandleSetHardwareResources(linked->handle, 0, record, nullptr, 0) != kSubstanceOK)
        ErrorString("Failed to set substance memory budget");
    if (!grow && substanceHandleStart(linked->handle, 0) != kSubstanceOK)
        ErrorString("Failed to update substance memory budget");
}

void SubstanceSystem::ActivateBudget(SubstanceLinkedData* linked)
{
    // Held while the previous linked data is used, so that a release on the
    // main thread (ForgetLinkedData) cannot free it under this thread.
    std::lock_guard<std::mutex> guard(m_BudgetMutex);
    SubstanceLinkedData* previous = m_Budgeted.load();
    // Takes the record out atomically; a failed exchange reloads previous, so the loop ends with
    // the value it replaced by null.
    while (!m_Budgeted.compare_exchange_weak(previous, nullptr))
    {
    }
    // Lowered before the new record is raised, so that the two handles do not both hold an active
    // budget. Activating the same record again skips this.
    if (previous != nullptr && previous != linked && previous->handle != linked->handle)
        SetMemoryBudget(previous, false, false);
    SetMemoryBudget(linked, true, false);
    SubstanceLinkedData* empty = nullptr;
    while (!m_Budgeted.compare_exchange_weak(empty, linked))
        empty = nullptr;
}

void SubstanceSystem::ForgetLinkedData(SubstanceLinkedData* linked)
{
    std::lock_guard<std::mutex> guard(m_BudgetMutex);
    // Clears the slot only if it still holds this record; another record's budget stays
    // registered.
    SubstanceLinkedData* expected = linked;
    m_Budgeted.compare_exchange_strong(expected, nullptr);
}

// Hands the expensive half of object destruction (destructors and frees) to
// the "BatchDeleteObjects" thread. The main thread keeps the half that
// touches shared state (events, the instance-ID map, clean-up) and writes
// batches of up to 256 object pointers into a 1 MiB ring buffer:
// a 32-bit count (0 stops the worker), padding to 8 bytes, the pointers.
// Without a running worker the main thread deletes the batches itself.
#pragma once

#include <cstdint>

class Object;

struct BatchDelete
{
    uint32_t reservedCount = 0;
    uint32_t objectCount = 0;
    Object** objects = nullptr;
};

constexpr uint32_t kMaxObjectsPerBatch = 256;
constexpr uint32_t kBatchDeleteBufferSize = 1024 * 1024;

// False when the thread could not be started; deletion then stays on the
// main thread.
bool StartBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();

// Reserves min(count, 256) slots; a count of 0 reserves nothing.
BatchDelete BeginBatchDelete(uint32_t count);
void AddToBatchDelete(Object* object, BatchDelete& batch);
void CommitBatchDelete(BatchDelete& batch);
void BatchDeleteObjectsWithInstanceIDs(const int32_t* instanceIDs, int count);

// Observes the worker (tests): called on the worker with the used slots of
// each batch before its objects are deleted.
typedef void (*BatchDeleteObserver)(uint32_t usedSlots, uint32_t reservedSlots);
void SetBatchDeleteObserver(BatchDeleteObserver observer);

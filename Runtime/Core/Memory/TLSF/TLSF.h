// Two-level segregated-fit heap: constant-time allocation and free inside one
// contiguous block of memory, with immediate coalescing of free neighbours.
// The control structure sits at the start of the memory given to
// tlsf_create; the rest is the instance's single pool. Not thread-safe: the
// pool heap that owns an instance serialises access.
#pragma once

#include <cstddef>

typedef void* tlsf_t;
typedef void* pool_t;

// Smallest memory tlsf_create accepts: the control structure, the pool's
// two header words and one smallest block.
constexpr size_t kTlsfMinimumBytes = 6576;

// Null (and a console message) when the usable pool would be smaller than one
// block or too large to map.
tlsf_t tlsf_create(void* memory, size_t bytes);
void tlsf_destroy(tlsf_t tlsf);

void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t size);
void tlsf_free(tlsf_t tlsf, void* ptr);
// Size 0 frees and returns null; a null pointer allocates. On failure the old
// block stays and null is returned.
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t alignment, size_t size);

// Payload size of a block (0 for null).
size_t tlsf_block_size(void* ptr);

// 0 when the instance is consistent, else minus the number of failed checks.
int tlsf_check(tlsf_t tlsf);

// The instance's pool, and a walk over its physical blocks. Without a walker
// each block is printed.
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);
pool_t tlsf_get_pool(tlsf_t tlsf);
void tlsf_walk_pool(pool_t pool, tlsf_walker walker, void* user);

// Whether ptr is the payload of an allocated block of the instance, whose
// memory ends at memoryEnd. Reads only the block's own header and its
// successor's, after checking that they lie inside the pool: a cheap guard
// against freeing a block twice.
bool tlsf_block_is_used(tlsf_t tlsf, const void* ptr, const void* memoryEnd);

// The free-list class (first and second level) a block of this size is
// listed in, and the class a request of this size is searched from (rounded
// up first, so that any block of that class is large enough).
void tlsf_mapping_insert(size_t size, int* firstLevel, int* secondLevel);
void tlsf_mapping_search(size_t size, int* firstLevel, int* secondLevel);

// Size of the control structure at the start of an instance.
size_t tlsf_control_size();

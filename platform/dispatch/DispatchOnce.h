// dispatch_once: runs the block exactly once per token, whichever thread
// comes first; the others wait until it has run.
#pragma once

#include <mutex>
#include <utility>

using dispatch_once_t = std::once_flag;

template <typename Block>
void dispatch_once(dispatch_once_t* token, Block&& block) {
    std::call_once(*token, std::forward<Block>(block));
}

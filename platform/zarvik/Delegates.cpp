// Combining and removing delegates. A combined delegate is a chain through
// `prev`, oldest first when invoked; both operations build new chains and
// never change the delegates they are given, which other code may hold.
#include "platform/zarvik/Zarvik.h"

#include <vector>

namespace zarvik {
namespace {

ZarvikDelegate* delegate_copy(const ZarvikDelegate* d, ZarvikDelegate* prev) {
  auto* copy = reinterpret_cast<ZarvikDelegate*>(zarvik_object_new(d->header.klass));
  copy->method_ptr = d->method_ptr;
  copy->target = d->target;
  copy->method = d->method;
  copy->prev = prev;
  return copy;
}

// The invocation list, oldest first.
std::vector<ZarvikDelegate*> delegate_list(ZarvikDelegate* d) {
  std::vector<ZarvikDelegate*> list;
  for (; d; d = d->prev) list.insert(list.begin(), d);
  return list;
}

bool delegate_same(const ZarvikDelegate* a, const ZarvikDelegate* b) {
  return a->method == b->method && a->target == b->target && a->method_ptr == b->method_ptr;
}

ZarvikDelegate* delegate_chain(const std::vector<ZarvikDelegate*>& list, size_t count) {
  if (count == 1 && !list[0]->prev) return list[0];
  ZarvikDelegate* chain = nullptr;
  for (size_t i = 0; i < count; ++i) chain = delegate_copy(list[i], chain);
  return chain;
}

}  // namespace
}  // namespace zarvik

extern "C" {

ZarvikDelegate* zarvik_delegate_combine(ZarvikDelegate* a, ZarvikDelegate* b) {
  if (!a) return b;
  if (!b) return a;
  if (a->header.klass != b->header.klass)
    zarvik_raise_exception(zarvik_get_exception_argument("Delegates must be of the same type."));
  std::vector<ZarvikDelegate*> list = zarvik::delegate_list(a);
  for (ZarvikDelegate* d : zarvik::delegate_list(b)) list.push_back(d);
  return zarvik::delegate_chain(list, list.size());
}

// Removes the last occurrence of value's invocation list from source's.
ZarvikDelegate* zarvik_delegate_remove(ZarvikDelegate* source, ZarvikDelegate* value) {
  if (!source || !value) return source;
  std::vector<ZarvikDelegate*> list = zarvik::delegate_list(source);
  std::vector<ZarvikDelegate*> remove = zarvik::delegate_list(value);
  if (remove.size() > list.size()) return source;
  for (size_t start = list.size() - remove.size() + 1; start-- > 0;) {
    bool match = true;
    for (size_t i = 0; match && i < remove.size(); ++i) match = zarvik::delegate_same(list[start + i], remove[i]);
    if (!match) continue;
    list.erase(list.begin() + static_cast<ptrdiff_t>(start), list.begin() + static_cast<ptrdiff_t>(start + remove.size()));
    return list.empty() ? nullptr : zarvik::delegate_chain(list, list.size());
  }
  return source;
}

}  // extern "C"

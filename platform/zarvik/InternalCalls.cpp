// The internal-call table: native functions by managed name. The engine
// registers bare names ("Ns.Class::Method"); managed wrappers resolve full
// keys with their argument lists, so a lookup tries the key and then the key
// cut at its first "(".
#include "platform/zarvik/Zarvik.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarvik {
namespace {

struct InternalCallTable {
    std::shared_mutex lock;
    std::unordered_map<std::string, void*> functions;
};

InternalCallTable& icall_table() {
    static InternalCallTable* t = new InternalCallTable;
    return *t;
}

}  // namespace
}  // namespace zarvik

extern "C" {

void zarvik_add_internal_call(const char* name, const void* function) {
    if (!name) return;
    auto& t = zarvik::icall_table();
    std::unique_lock<std::shared_mutex> guard(t.lock);
    t.functions[name] = const_cast<void*>(function);  // a later registration wins
}

void* zarvik_resolve_icall(const char* key) {
    if (!key) return nullptr;
    auto& t = zarvik::icall_table();
    std::shared_lock<std::shared_mutex> guard(t.lock);
    std::string_view whole(key);
    auto it = t.functions.find(std::string(whole));
    if (it != t.functions.end()) return it->second;
    size_t paren = whole.find('(');
    if (paren == std::string_view::npos) return nullptr;
    it = t.functions.find(std::string(whole.substr(0, paren)));
    return it == t.functions.end() ? nullptr : it->second;
}

}  // extern "C"

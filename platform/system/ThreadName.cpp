#include "platform/system/ThreadName.h"

#include <cstring>
#include <pthread.h>

std::string CutThreadName(const char* name) {
    if (name == nullptr) return std::string();
    size_t length = strnlen(name, kMaxThreadNameBytes + 1);
    if (length > kMaxThreadNameBytes) {
        length = kMaxThreadNameBytes;
        // Back off over continuation bytes (10xxxxxx) to the start of the
        // character that would be split, and drop it whole.
        if ((static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
            while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
        }
    }
    return std::string(name, length);
}

bool SetCurrentThreadName(const char* name) {
    const std::string cut = CutThreadName(name);
    return pthread_setname_np(pthread_self(), cut.c_str()) == 0;
}

std::string GetCurrentThreadName() {
    char buffer[kMaxThreadNameBytes + 1] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof(buffer)) != 0) return std::string();
    return std::string(buffer);
}

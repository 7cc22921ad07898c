#include "platform/foundation/FileNameEscaping.h"

#include <cstdio>

std::string escapedFileNameComponent(std::string_view text, std::string_view alsoEscaped) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '/' || c == '\\' || c == '%' || c < 0x20 || c == 0x7F ||
            alsoEscaped.find(ch) != std::string_view::npos) {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

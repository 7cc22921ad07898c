// The debug log entry and its masking of secrets.
#include "platform/foundation/DebugLog.h"

#include "platform/foundation/ActivityLog.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace {

constexpr std::array<std::string_view, 4> kSecretKeys = {"password", "oldpassword", "newpassword", "usersign"};

bool isSecretKey(std::string_view key) {
    for (std::string_view secret : kSecretKeys)
        if (key == secret) return true;
    return false;
}

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::size_t skipBlanks(std::string_view s, std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

// After a secret key at [start, end): if a value follows (through "=" or
// ":", the key possibly quoted), the range of that value to mask.
bool valueRangeAfterKey(std::string_view s, std::size_t start, std::size_t end, std::size_t& valueStart,
                        std::size_t& valueEnd) {
    bool quotedKey = start > 0 && s[start - 1] == '"';
    std::size_t i = end;
    if (quotedKey) {
        if (i >= s.size() || s[i] != '"') return false;
        ++i;
    }
    i = skipBlanks(s, i);
    if (i >= s.size() || (s[i] != '=' && s[i] != ':')) return false;
    i = skipBlanks(s, i + 1);
    if (i < s.size() && s[i] == '"') {
        std::size_t j = i + 1;
        while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
        valueStart = i + 1;
        valueEnd = std::min(j, s.size());
        return true;
    }
    std::size_t j = i;
    while (j < s.size() && s[j] != '&' && s[j] != ';' && s[j] != ',' && s[j] != '}' && s[j] != '\n' && s[j] != '\r' &&
           s[j] != ' ' && s[j] != '\t')
        ++j;
    if (j == i) return false;
    valueStart = i;
    valueEnd = j;
    return true;
}

// Never destroyed, so that code running while the process exits can log.
std::mutex& sinkMutex() {
    static auto* m = new std::mutex;
    return *m;
}

DebugLogSink& sink() {
    static auto* s = new DebugLogSink;
    return *s;
}

}  // namespace

std::string debugLogMaskedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isWordChar(text[i]) || (i > 0 && isWordChar(text[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isWordChar(text[end])) ++end;
        std::size_t valueStart = 0, valueEnd = 0;
        if (isSecretKey(text.substr(i, end - i)) && valueRangeAfterKey(text, i, end, valueStart, valueEnd)) {
            out.append(text.substr(copied, valueStart - copied));
            out.append(kDebugLogMask);
            copied = valueEnd;
            i = valueEnd;
        } else {
            i = end;
        }
    }
    out.append(text.substr(copied));
    return out;
}

Value debugLogMasked(const Value& value) {
    switch (value.type()) {
    case Value::Type::Text: return Value(debugLogMaskedText(value.text()));
    case Value::Type::Array: {
        Value::Array items;
        items.reserve(value.count());
        for (const Value& item : value.arrayValue()) items.push_back(debugLogMasked(item));
        return Value(std::move(items));
    }
    case Value::Type::Dictionary: {
        ValueDictionary masked;
        for (const auto& [key, item] : value.dictionaryValue()) {
            if (isSecretKey(key)) masked.setObjectForKey(Value(kDebugLogMask), key);
            else masked.setObjectForKey(debugLogMasked(item), key);
        }
        return Value(std::move(masked));
    }
    default: return value;
    }
}

std::string debugLogFunctionName(std::string_view pretty) {
    // Blocks nest inside their function: keep what comes before the first.
    if (const std::size_t block = pretty.find("::<lambda"); block != std::string_view::npos)
        pretty = pretty.substr(0, block);
    // The name ends where its parameter list opens: the first "(" outside
    // template arguments, the parentheses of "operator()" excepted.
    int angles = 0;
    std::size_t open = std::string_view::npos;
    for (std::size_t i = 0; i < pretty.size(); ++i) {
        const char c = pretty[i];
        if (c == '<') ++angles;
        if (c == '>' && angles > 0) --angles;
        if (c == '(' && angles == 0) {
            if (pretty.substr(0, i).ends_with("operator") && pretty.substr(i, 2) == "()") {
                ++i;
                continue;
            }
            open = i;
            break;
        }
    }
    std::string_view name = pretty.substr(0, open);
    // Drop the return type and the scopes before the name.
    angles = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<') ++angles;
        if (c == '>' && angles > 0) --angles;
        if (angles == 0 && (c == ' ' || (c == ':' && i + 1 < name.size() && name[i + 1] == ':'))) {
            start = c == ' ' ? i + 1 : i + 2;
            if (c == ':') ++i;
        }
    }
    return std::string(name.substr(start));
}

void debugLogWrite(const char* function, int line, const Value& value) {
    std::string text = std::string(function ? function : "") + " [Line " + std::to_string(line) + "] " +
                       debugLogMasked(value).description();
    // Errors also reach the short account a terminal shows.
    if (value.isText() && value.text().rfind("ERR:", 0) == 0)
        activityLog("error: " + debugLogMaskedText(value.text().substr(4)));
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sink()) {
        sink()(text);
        return;
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

DebugLogSink setDebugLogSink(DebugLogSink newSink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    DebugLogSink previous = std::move(sink());
    sink() = std::move(newSink);
    return previous;
}

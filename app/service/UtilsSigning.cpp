// The request signature of the web service and its digest.
//
// The peer recomputes the signature from the form it receives, so the rule
// is fixed: the keys sorted with numeric search ("a2" before "a10"),
// case-sensitive; keys that tie there ("a01", "a1") keep their literal
// order, as the service orders them. Values are signed in the text form in
// which the form sends them.

#include "app/service/AppSettings.h"
#include "app/service/Utils.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/NSString.h"
#include "platform/net/FormEncoding.h"

#include <algorithm>
#include <vector>

std::string Utils::md5(std::string_view text) { return Crypto::md5Hex(text, Crypto::HexCase::upper); }

std::string Utils::sign(const Value& parameters) {
    return signWithKey(parameters, AppSettings::shared().webServiceSignKey());
}

std::string Utils::signWithKey(const Value& parameters, std::string_view signKey) {
    std::vector<const ValueDictionary::Entry*> entries;
    for (const auto& entry : parameters.dictionaryValue()) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
        if (const auto order = NSString::compare(a->first, b->first, NSNumericSearch)) return order < 0;
        return NSString::compare(a->first, b->first) < 0;
    });
    const std::string keyDigest = Crypto::md5Hex(signKey, Crypto::HexCase::lower);
    std::string text = keyDigest;
    for (const auto* entry : entries) {
        text += entry->first;
        text += HTTPFormEncoding::parameterText(entry->second);
    }
    text += keyDigest;
    return md5(text);
}

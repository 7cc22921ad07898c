// The request signature, recomputed exactly as the client computes it.
//
// Every parameter except the four plain common fields is signed: the keys
// in numeric-search order, D = MD5 of the signing key in lowercase hex, and
// the signature = uppercase hex MD5 of D, each key followed by its value,
// then D again, with no separators.
#pragma once

#include "tools/service/Form.h"

#include <string>
#include <string_view>

namespace velora::service
{

// Key order of the signature: UTF-16 code units compared one by one,
// case-sensitively, except that runs of ASCII digits compare by value
// ("a2" < "a10", "chid" < "page"). Runs of equal value with different
// leading zeros ("a01", "a1") tie; the literal order then decides, so the
// order of any two distinct keys is fixed. Negative, zero or positive.
int compareSignatureKeys(std::string_view a, std::string_view b);

// "appid", "timestamp", "v" and "mac" travel beside the signature; "sign"
// is the signature itself.
bool isUnsignedField(std::string_view name);

std::string md5Hex(std::string_view data, bool uppercase);

// The signature of the signed fields of the form.
std::string signatureOf(const Form& form, std::string_view signKey);

} // namespace velora::service

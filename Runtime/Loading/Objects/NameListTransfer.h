// Lists of bundle names: stored as a "vector" of "string", kept in memory
// as std::string. Included only by the .cpp files that define transfers.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The list goes through engine strings both ways; a reader that does not
// find the field leaves the list as it was.
template <class TransferFunction>
void TransferNameList(TransferFunction& transfer, std::vector<std::string>& names, const char* fieldName)
{
    std::vector<EngineString> stored;
    stored.reserve(names.size());
    for (const std::string& name : names)
        stored.emplace_back(name.c_str());
    transfer.Transfer(stored, fieldName);
    if constexpr (TransferFunction::kIsReading)
    {
        names.clear();
        names.reserve(stored.size());
        for (const EngineString& name : stored)
            names.emplace_back(name.c_str(), name.size());
    }
}

// One name; the bytes up to the first NUL are written.
template <class TransferFunction>
void TransferName(TransferFunction& transfer, std::string& name, const char* fieldName)
{
    EngineString stored(name.c_str());
    transfer.Transfer(stored, fieldName);
    if constexpr (TransferFunction::kIsReading)
        name.assign(stored.c_str(), stored.size());
}

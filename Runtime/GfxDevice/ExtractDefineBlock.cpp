#include "Runtime/GfxDevice/ExtractDefineBlock.h"

namespace
{
// A removed block ends after its "#endif" and the one character after it.
const size_t kEndifTail = 7;

bool IsBlockSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// Where the block opened at contentStart closes (the position of its
// "#endif"), or npos when it never does. Each "#if" and "#endif" is found
// once: the scan only moves forward.
size_t FindBlockEnd(std::string_view source, size_t contentStart)
{
    int depth = 1;
    size_t nextIf = source.find("#if", contentStart);
    size_t nextEndif = source.find("#endif", contentStart);
    for (;;)
    {
        if (nextEndif == std::string_view::npos)
            return std::string_view::npos;
        if (nextIf != std::string_view::npos && nextIf < nextEndif)
        {
            ++depth;
            nextIf = source.find("#if", nextIf + 1);
            continue;
        }
        if (--depth == 0)
            return nextEndif;
        const size_t scan = nextEndif + 1;
        nextEndif = source.find("#endif", scan);
        if (nextIf != std::string_view::npos && nextIf < scan)
            nextIf = source.find("#if", scan);
    }
}
}

std::string ExtractDefineBlock(std::string_view defineName, std::string_view source, std::string* remaining)
{
    std::string result;
    if (remaining != nullptr)
        remaining->clear();
    std::string marker = "#ifdef ";
    marker.append(defineName.data(), defineName.size());

    size_t resume = 0;
    size_t lastEnd = 0; // position of the last block's "#endif"
    bool haveBlock = false;
    for (;;)
    {
        const size_t open = source.find(marker, resume);
        if (open == std::string_view::npos)
            break;
        const size_t contentStart = open + marker.size();
        if (contentStart >= source.size() || !IsBlockSpace(source[contentStart]))
        {
            resume = contentStart;
            continue;
        }
        const size_t close = FindBlockEnd(source, contentStart);
        if (close == std::string_view::npos)
            break;
        result.append(source.substr(contentStart, close - contentStart));
        if (remaining != nullptr)
        {
            const size_t from = haveBlock ? lastEnd + kEndifTail : 0;
            if (from < open)
                remaining->append(source.substr(from, open - from));
        }
        haveBlock = true;
        lastEnd = close;
        resume = close + 1;
    }
    if (remaining != nullptr)
    {
        if (result.empty())
            remaining->assign(source.data(), source.size());
        else if (lastEnd + kEndifTail < source.size())
            remaining->append(source.substr(lastEnd + kEndifTail));
    }
    return result;
}

/*
 * Turns managed results into std::string for the tests to compare: RaisedBy catches a managed
 * exception and uses Utf8 for its message.
 */
#include "tests/scripts/engine/ValueTypesSupport.h"

#include "platform/zarvik/Layout.h"

std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const zarvik::ManagedException& thrown)
    {
        ZarvikException* exception = thrown.exception();
        std::string text = zarvik_class_get_name(exception->header.klass);
        text += ": ";
        text += exception->message != nullptr ? Utf8(exception->message) : "";
        return text;
    }
    return "";
}

std::string Utf8(ZarvikString* text)
{
    if (text == nullptr)
        return "<null>";
    char* utf8 = zarvik_string_to_utf8(text);
    std::string result = utf8;
    // The buffer is freed only after result holds its own copy.
    zarvik_free_utf8(utf8);
    return result;
}

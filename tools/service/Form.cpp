#include "tools/service/Form.h"

#include "tools/service/Utf8.h"

namespace velora::service
{

bool Form::add(std::string name, std::string value)
{
    if (has(name))
        return false;
    fields_.emplace_back(std::move(name), std::move(value));
    return true;
}

const std::string* Form::find(std::string_view name) const
{
    for (const Field& f : fields_)
    {
        if (f.first == name)
            return &f.second;
    }
    return nullptr;
}

std::string Form::value(std::string_view name) const
{
    const std::string* v = find(name);
    return v ? *v : std::string();
}

namespace
{

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decodeComponent(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '+')
        {
            out.push_back(' ');
        }
        else if (c == '%')
        {
            if (i + 2 >= text.size())
                return std::nullopt; // cut short
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        }
        else
        {
            out.push_back(c);
        }
    }
    if (!isValidUtf8(out))
        return std::nullopt;
    return out;
}

} // namespace

std::optional<Form> parseUrlEncodedForm(std::string_view body, std::string& error)
{
    Form form;
    std::size_t start = 0;
    while (start <= body.size())
    {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        const std::size_t eq = pair.find('=');
        const auto name = decodeComponent(pair.substr(0, eq));
        const auto value = decodeComponent(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
        if (!name || !value)
        {
            error = "表单编码错误";
            return std::nullopt;
        }
        if (name->empty())
            continue;
        if (!form.add(*name, *value))
        {
            error = "参数重复：" + *name;
            return std::nullopt;
        }
    }
    return form;
}

} // namespace velora::service

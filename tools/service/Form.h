// The fields of a posted form, in the order they arrived.
//
// The client posts "application/x-www-form-urlencoded" bodies; the avatar
// upload posts a multipart form whose plain parts are fields too. A form
// that names a field twice is refused: which of the two values the
// signature covered would be a guess.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velora::service
{

class Form
{
public:
    using Field = std::pair<std::string, std::string>;

    // False (and the form unchanged) when the name is already present.
    bool add(std::string name, std::string value);

    const std::string* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // The value, or the empty text when absent.
    std::string value(std::string_view name) const;

    const std::vector<Field>& fields() const { return fields_; }

private:
    std::vector<Field> fields_;
};

// Decodes a form-encoded body: "+" is a space, "%XX" a byte; names and
// values must be valid UTF-8. Nothing, with the reason in error, otherwise.
std::optional<Form> parseUrlEncodedForm(std::string_view body, std::string& error);

} // namespace velora::service

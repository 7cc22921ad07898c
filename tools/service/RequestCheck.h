// The checks every action request passes before its action runs: the
// common fields the client adds and the signature over the rest.
#pragma once

#include "tools/service/Form.h"
#include "tools/service/Reply.h"

#include <optional>
#include <string_view>

namespace velora::service
{

// The refusal to answer, or nothing when the request may go on.
std::optional<Json> checkCommonFields(const Form& form, std::string_view appId, std::string_view signKey);

} // namespace velora::service

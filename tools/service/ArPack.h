// The AR resource pack ("apps/gs61.zip"): a zip the service makes itself
// (on the first download) holding one folder of generated JPEG pictures,
// the layout the application unpacks and reads its AR files from.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velora::service
{

// The zip bytes: the entry "<folder>/" and "<folder>/<name>.jpg" for each
// picture name. Nothing, with the reason in error, when it cannot be made.
std::optional<std::string> buildArPack(const std::string& folder, const std::vector<std::string>& pictures,
                                       std::string& error);

} // namespace velora::service

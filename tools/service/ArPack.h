// The AR resource pack ("apps/gs61.zip"): a zip the service makes itself
// (on the first download) holding one folder of generated JPEG pictures and
// the target videos, the layout the application unpacks and reads its AR
// files from.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velora::service
{

// The zip bytes: the entry "<folder>/", "<folder>/<name>.jpg" for each
// picture name and "<folder>/<name>.mp4" for each video name, whose bytes
// are the file "<name>.mp4" of videoDir (tools/make-run-media makes them);
// a video whose file is not there is left out and named in missingVideos.
// Nothing, with the reason in error, when the zip cannot be made.
std::optional<std::string> buildArPack(const std::string& folder, const std::vector<std::string>& pictures,
                                       std::string& error, const std::vector<std::string>& videos = {},
                                       const std::filesystem::path& videoDir = {},
                                       std::vector<std::string>* missingVideos = nullptr);

} // namespace velora::service

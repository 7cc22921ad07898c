// The content the service answers with, read from the JSON files of the
// data folder at start-up: videos, stars, channels, the recommend list,
// content and picture-set details, seed comments, welcome messages, the
// help list, the start advertisement, the AR pack and the share page.
//
// Addresses in the files are written "{root}..." and become addresses of
// this running service. Every cross reference (a channel's videos, a
// content's picture set...) is checked at load time, so a broken file stops
// the start-up with its name rather than failing a request later.
#pragma once

#include "tools/service/Reply.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velora::service
{

struct Fixtures
{
    std::vector<std::string> videoOrder;
    std::map<std::string, Json, std::less<>> videos; // by "videocode"
    std::vector<std::string> artistOrder;
    std::map<std::string, Json, std::less<>> artists; // by "artistid"
    Json channels = Json::array();                    // {"channelid", "channelname", "artists" | "videos"}
    int recommendPageSize = 10;
    std::vector<std::string> recommended;
    std::map<std::string, Json, std::less<>> contents; // detail of inline-video items, by code
    std::map<std::string, Json, std::less<>> albums;   // picture sets, by code
    std::map<std::string, Json, std::less<>> comments; // seed comments, by video code
    std::string defaultPhoto;
    std::vector<std::string> welcomeMessages;
    Json helpList = Json::array();
    Json adverts = Json::array();
    std::string arFolder;
    std::vector<std::string> arImages;
    // Videos of the pack, "<name>.mp4" beside the pictures.
    std::vector<std::string> arVideos;
    std::string sharePage;
    // The web-page item's pages (pages/<name>.html), by name.
    std::map<std::string, std::string, std::less<>> webPages;

    static std::optional<Fixtures> load(const std::filesystem::path& dir, const std::string& root, std::string& error);

    const Json* video(std::string_view code) const;
    const Json* artist(std::string_view id) const;
    const Json* channel(std::int64_t id) const;
};

} // namespace velora::service

// The list records the replies carry, built from the fixtures and the
// state: every key the application's records read (the recommend and the
// column records share one item), with live counters and the user's marks.
#pragma once

#include "tools/service/Actions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velora::service
{

// A text field of a fixture record; empty when absent or not a text.
std::string text(const Json& object, const char* key);

// The video the request's "videocode" names, or null with the refusal to
// answer (the missing parameter, or the unknown video).
const Json* requestedVideo(ServiceContext& ctx, const ActionRequest& r, Json& refusal);

std::string likesOf(ServiceContext& ctx, const Json& video);
std::string viewsOf(ServiceContext& ctx, const Json& video);
std::string fansOf(ServiceContext& ctx, const Json& artist);

// A video as a list item.
Json videoItem(ServiceContext& ctx, const Json& video, const std::optional<Account>& user);
// A star as a column entry (the star rows).
Json artistItem(ServiceContext& ctx, const Json& artist, const std::optional<Account>& user);
// A star as the followed-stars list shows it.
Json followedArtist(ServiceContext& ctx, const Json& artist);

// The service's display text for "now" ("2024-05-01 20:13", local time),
// as comments and messages carry it.
std::string displayTimeNow();

// The items of one page (1-based) of a list.
template <typename T>
std::vector<T> pageSlice(const std::vector<T>& all, int page, int pageSize)
{
    const std::size_t first = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(pageSize);
    if (first >= all.size())
        return {};
    const std::size_t end = std::min(all.size(), first + static_cast<std::size_t>(pageSize));
    return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(first),
                          all.begin() + static_cast<std::ptrdiff_t>(end));
}

} // namespace velora::service

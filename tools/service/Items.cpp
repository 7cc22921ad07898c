#include "tools/service/Items.h"

#include "tools/service/Validation.h"

#include <ctime>

namespace velora::service
{

namespace
{

std::int64_t number(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

} // namespace

std::string text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const Json* requestedVideo(ServiceContext& ctx, const ActionRequest& r, Json& refusal)
{
    if (auto missing = requireFields(r.form, {"videocode"}))
    {
        refusal = *missing;
        return nullptr;
    }
    const Json* video = ctx.fixtures.video(r.form.value("videocode"));
    if (!video)
        refusal = errorReply(kCodeNotFound, "视频不存在");
    return video;
}

std::string displayTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Counters travel as text: the screens show them as received.
std::string likesOf(ServiceContext& ctx, const Json& video)
{
    return std::to_string(number(video, "likes") + ctx.state.likeCount(text(video, "videocode")));
}

std::string viewsOf(ServiceContext& ctx, const Json& video)
{
    return std::to_string(number(video, "views") + ctx.state.viewCount(text(video, "videocode")));
}

std::string fansOf(ServiceContext& ctx, const Json& artist)
{
    return std::to_string(number(artist, "fans") + ctx.state.followerCount(text(artist, "artistid")));
}

Json videoItem(ServiceContext& ctx, const Json& video, const std::optional<Account>& user)
{
    const std::string code = text(video, "videocode");
    const Json* artist = ctx.fixtures.artist(text(video, "artistid"));
    const std::string artistName = artist ? text(*artist, "artistname") : std::string();
    return Json{
        {"videocode", code},
        {"videoname", text(video, "videoname")},
        {"videourl", text(video, "videourl")},
        {"videourl4k", text(video, "videourl4k")},
        {"videoimg", text(video, "videoimg")},
        {"coverimg", text(video, "coverimg")},
        {"artistname", artistName},
        {"playtime", text(video, "playtime")},
        {"viewstotal", viewsOf(ctx, video)},
        {"likestotal", likesOf(ctx, video)},
        {"isfavorite", user && ctx.state.isFavourite(user->id, code)},
        {"ispraises", user && ctx.state.hasLiked(user->id, code)},
        {"isneedlogin", video.value("isneedlogin", false)},
        {"sharecontent", text(video, "sharecontent")},
        {"infotype", text(video, "infotype")},
        // The column record's names for the same item.
        {"colid", code},
        {"columnname", text(video, "videoname")},
        {"columnintro", artistName},
        {"isfollow", user && artist && ctx.state.isFollowing(user->id, text(*artist, "artistid"))},
        {"isartister", false},
        {"infosource", "Velora"},
        {"newscount", "0"},
    };
}

Json artistItem(ServiceContext& ctx, const Json& artist, const std::optional<Account>& user)
{
    const std::string id = text(artist, "artistid");
    return Json{
        {"colid", id},
        {"columnname", text(artist, "artistname")},
        {"columnintro", text(artist, "district")},
        {"coverimg", text(artist, "coverimg")},
        {"videoimg", text(artist, "photo")},
        {"videourl", ""},
        {"videourl4k", ""},
        {"playtime", ""},
        {"viewstotal", std::to_string(number(artist, "views"))},
        {"likestotal", fansOf(ctx, artist)},
        {"isfavorite", false},
        {"ispraises", false},
        {"isfollow", user && ctx.state.isFollowing(user->id, id)},
        {"isartister", true},
        {"isneedlogin", false},
        {"infosource", "Velora"},
        {"newscount", text(artist, "newscount")},
        {"sharecontent", text(artist, "sharecontent")},
        {"infotype", "1"},
    };
}

Json followedArtist(ServiceContext& ctx, const Json& artist)
{
    return Json{
        {"artistid", text(artist, "artistid")}, {"artistname", text(artist, "artistname")},
        {"photo", text(artist, "photo")},       {"district", text(artist, "district")},
        {"numberoffuns", fansOf(ctx, artist)},  {"newscount", text(artist, "newscount")},
    };
}

} // namespace velora::service

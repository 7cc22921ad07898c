// VideoHandler: the recommend list, channels and their columns, star pages,
// video details, comments, and the details of inline-video items and
// picture sets.

#include "tools/service/Actions.h"
#include "tools/service/Items.h"
#include "tools/service/Validation.h"

#include <charconv>

namespace velora::service
{

namespace
{

// The client asks for the next page of columns and comments as "items
// held / 10 + 1", so these pages hold ten.
constexpr int kColumnPageSize = 10;
constexpr int kCommentPageSize = 10;
// Counted in characters by isShortText, so a comment of 500 Chinese characters is accepted at 1500
// bytes.
constexpr std::size_t kLongestComment = 500;

Json recommend(ServiceContext& ctx, const ActionRequest& r)
{
    const PageRequest page = pageOf(r.form);
    if (page.refusal)
        return *page.refusal;
    const int size = ctx.fixtures.recommendPageSize;
    Json items = Json::array();
    for (const std::string& code : pageSlice(ctx.fixtures.recommended, page.page, size))
    {
        // The lookup is dereferenced unchecked: each code in the recommended list must name a
        // video in the fixtures.
        items.push_back(videoItem(ctx, *ctx.fixtures.video(code), r.user));
    }
    // Page 1 is read from "videolist", later pages from "columnlist": both
    // carry the page.
    Json reply = okReply();
    reply["pagesize"] = size;
    // The first list is a copy and the second takes the original by move; swapping these two lines
    // would send an empty "videolist".
    reply["videolist"] = items;
    reply["columnlist"] = std::move(items);
    return reply;
}

Json channel(ServiceContext& ctx, const ActionRequest& r)
{
    // The list below is not cut into pages. The page is only checked, so a malformed one is
    // refused here as in the paged actions.
    const PageRequest page = pageOf(r.form);
    if (page.refusal)
        return *page.refusal;
    Json list = Json::array();
    for (const Json& c : ctx.fixtures.channels)
    {
        // Only the id and the name go out; a channel's record also holds its artist or video list,
        // which column serves.
        list.push_back({{"channelid", c.at("channelid")}, {"channelname", c.at("channelname")}});
    }
    Json reply = okReply();
    reply["channellist"] = std::move(list);
    return reply;
}

Json column(ServiceContext& ctx, const ActionRequest& r)
{
    if (auto missing = requireFields(r.form, {"chid"}))
        return *missing;
    const std::string chid = r.form.value("chid");
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(chid.data(), chid.data() + chid.size(), id);
    // The id counts only when the whole text was read: "12x" stops at the x and is answered like
    // an unknown channel. This comes before the page check, so an unknown channel with a bad page
    // gets the not-found reply.
    const Json* c = (ec == std::errc() && end == chid.data() + chid.size()) ? ctx.fixtures.channel(id) : nullptr;
    if (!c)
        return errorReply(kCodeNotFound, "频道不存在");
    const PageRequest page = pageOf(r.form);
    if (page.refusal)
        return *page.refusal;

    Json list = Json::array();
    // A channel lists either artists or videos, and "artists" wins when both are there. A record
    // with neither makes at("videos") throw. The ids are sliced before any item is built, so the
    // per-item work is done for one page only.
    if (c->contains("artists"))
    {
        const std::vector<std::string> ids = c->at("artists").get<std::vector<std::string>>();
        for (const std::string& a : pageSlice(ids, page.page, kColumnPageSize))
        {
            list.push_back(artistItem(ctx, *ctx.fixtures.artist(a), r.user));
        }
    }
    else
    {
        const std::vector<std::string> codes = c->at("videos").get<std::vector<std::string>>();
        for (const std::string& v : pageSlice(codes, page.page, kColumnPageSize))
        {
            list.push_back(videoItem(ctx, *ctx.fixtures.video(v), r.user));
        }
    }
    Json reply = okReply();
    reply["pagesize"] = kColumnPageSize;
    reply["columnlist"] = std::move(list);
    return reply;
}

// A star's page: all of the star's videos (the page has no paging) and the
// star's own record.
Json columnInfo(ServiceContext& ctx, const ActionRequest& r)
{
    if (auto missing = requireFields(r.form, {"colid"}))
        return *missing;
    const std::string id = r.form.value("colid");
    const Json* artist = ctx.fixtures.artist(id);
    if (!artist)
        return errorReply(kCodeNotFound, "专题不存在");
    Json list = Json::array();
    // Walks every video of the fixtures and keeps those that carry this artist's id, so the list
    // follows the order of videoOrder. A star without videos gets an empty list, not a refusal.
    for (const std::string& code : ctx.fixtures.videoOrder)
    {
        const Json& v = *ctx.fixtures.video(code);
        if (text(v, "artistid") == id)
            list.push_back(videoItem(ctx, v, r.user));
    }
    Json reply = okReply();
    reply["videolist"] = std::move(list);
    reply["artistinfo"] = {
        {"artistid", id},
        {"artistname", text(*artist, "artistname")},
        {"isfollow", r.user && ctx.state.isFollowing(r.user->id, id)},
        {"photo", text(*artist, "coverimg")}, // the page's header picture
        {"fanscount", fansOf(ctx, *artist)},
        {"district", text(*artist, "district")},
    };
    return reply;
}

Json detail(ServiceContext& ctx, const ActionRequest& r)
{
    Json refusal;
    // requestedVideo reports failure by a null pointer and leaves the reply to send in refusal.
    const Json* v = requestedVideo(ctx, r, refusal);
    if (!v)
        return refusal;
    // The code comes from the record, and the like and favourite lookups below use it as their
    // key. Without a user, && stops before r.user->id is read, and both flags are false.
    const std::string code = text(*v, "videocode");
    // May be null: a video whose artist is not in the fixtures still gets its details, with an
    // empty artist name.
    const Json* artist = ctx.fixtures.artist(text(*v, "artistid"));
    Json reply = okReply();
    reply.update(Json{
        {"ok", true},
        {"videocode", code},
        {"videoname", text(*v, "videoname")},
        {"videoimg", text(*v, "videoimg")},
        {"coverimg", text(*v, "coverimg")},
        {"video2k", text(*v, "videourl")},
        {"video4k", text(*v, "videourl4k")},
        {"videosd", text(*v, "videosd")},
        {"playtime", text(*v, "playtime")},
        {"viewstotal", viewsOf(ctx, *v)},
        {"likestotal", likesOf(ctx, *v)},
        {"artistname", artist ? text(*artist, "artistname") : std::string()},
        {"description", text(*v, "description")},
        {"sharecontent", text(*v, "sharecontent")},
        {"isneedlogin", v->value("isneedlogin", false)},
        {"ispraises", r.user && ctx.state.hasLiked(r.user->id, code)},
        {"isfavorite", r.user && ctx.state.isFavourite(r.user->id, code)},
    });
    return reply;
}

// The service's own comments (newest first), then the seeded ones.
Json getComments(ServiceContext& ctx, const ActionRequest& r)
{
    Json refusal;
    if (!requestedVideo(ctx, r, refusal))
        return refusal;
    const PageRequest page = pageOf(r.form);
    if (page.refusal)
        return *page.refusal;
    const std::string code = r.form.value("videocode");
    std::vector<Json> all;
    // Both sources are joined before paging, so a page may span them: with 7 stored and 8 seeded
    // comments, page 1 holds the 7 and 3 seeded ones, and page 2 the other 5. A comment added
    // between two requests shifts the later pages by one.
    for (const StoredComment& c : ctx.state.comments(code))
    {
        all.push_back({{"nickname", c.nickname},
                       {"photo", c.photo},
                       {"commentcontent", c.content},
                       {"submittimes", c.submitted}});
    }
    if (const auto seeded = ctx.fixtures.comments.find(code); seeded != ctx.fixtures.comments.end())
    {
        for (const Json& c : seeded->second)
            all.push_back(c);
    }
    Json reply = okReply();
    reply["pagesize"] = kCommentPageSize;
    reply["comments"] = pageSlice(all, page.page, kCommentPageSize);
    return reply;
}

Json submitComment(ServiceContext& ctx, const ActionRequest& r)
{
    Json refusal;
    if (!requestedVideo(ctx, r, refusal))
        return refusal;
    const std::string content = r.form.value("commentcontent");
    if (!isShortText(content, kLongestComment))
        return errorReply(kCodeBadParameter, "评论应为1到500个字");
    // r.user is read without a test, which relies on this action being registered as
    // UserNeed::Required in videoActions.
    ctx.state.addComment(r.form.value("videocode"), r.user->id, content, displayTimeNow());
    return okReply("评论成功");
}

// "infoid" goes back as a number when it is one: the content record holds
// it as an integer.
Json infoIdValue(const std::string& id)
{
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    // "42" becomes the number 42 and "007" becomes 7, while "42a" and a number beyond 64 bits stay
    // text.
    return ec == std::errc() && end == id.data() + id.size() ? Json(n) : Json(id);
}

Json videoDetail(ServiceContext& ctx, const ActionRequest& r)
{
    if (auto missing = requireFields(r.form, {"infoid"}))
        return *missing;
    const std::string id = r.form.value("infoid");
    const auto content = ctx.fixtures.contents.find(id);
    if (content == ctx.fixtures.contents.end())
        return errorReply(kCodeNotFound, "内容不存在");
    // Every content record needs a video under the same id: likes are counted on that video, and
    // the pointer is not tested.
    const Json& video = *ctx.fixtures.video(id);
    Json reply = okReply();
    // The record is merged first and the computed fields are set after it, so they replace
    // whatever the record holds under the same names.
    reply.update(content->second);
    reply["ok"] = true;
    reply["infoid"] = infoIdValue(id);
    reply["likestotal"] = likesOf(ctx, video);
    reply["ispraises"] = r.user && ctx.state.hasLiked(r.user->id, id);
    return reply;
}

Json imgDetail(ServiceContext& ctx, const ActionRequest& r)
{
    if (auto missing = requireFields(r.form, {"infoid"}))
        return *missing;
    const std::string id = r.form.value("infoid");
    const auto album = ctx.fixtures.albums.find(id);
    if (album == ctx.fixtures.albums.end())
        return errorReply(kCodeNotFound, "图集不存在");
    Json reply = okReply();
    // Merged over the ok reply, so a field of the album replaces one of the same name; only
    // "infoid" is set afterwards.
    reply.update(album->second);
    reply["infoid"] = infoIdValue(id);
    return reply;
}

} // namespace

std::vector<Action> videoActions()
{
    // The user need must match what the function does with r.user. Those marked Optional test the
    // pointer or pass it on to the item builders, submitComment dereferences it at once, and those
    // marked None do not read it themselves.
    return {
        {"VideoHandler", "Recommend", UserNeed::Optional, recommend},
        {"VideoHandler", "Channel", UserNeed::None, channel},
        {"VideoHandler", "Column", UserNeed::Optional, column},
        {"VideoHandler", "ColumnInfo", UserNeed::Optional, columnInfo},
        {"VideoHandler", "Detail", UserNeed::Optional, detail},
        {"VideoHandler", "GetComments", UserNeed::None, getComments},
        {"VideoHandler", "SubmitComment", UserNeed::Required, submitComment},
        {"VideoHandler", "VideoDetail", UserNeed::Optional, videoDetail},
        {"VideoHandler", "ImgDetail", UserNeed::None, imgDetail},
    };
}

} // namespace velora::service

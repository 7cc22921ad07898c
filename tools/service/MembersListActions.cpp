// MembersHandler, the user's lists: messages, favourites, followed stars,
// play history, likes and views.

#include "tools/service/Actions.h"
#include "tools/service/Items.h"
#include "tools/service/Validation.h"

#include <algorithm>

namespace velora::service
{

namespace
{

constexpr int kPersonalPageSize = 20;

// Message ids are six digits, 100000 + the row id, for the first 899999
// messages. "DeleteMsg" takes them written one after another with nothing
// between them, as the client sends them (unambiguous since every id has
// the same width), or joined with ",".
constexpr std::int64_t kMessageIdBase = 100000;
constexpr std::size_t kMessageIdWidth = 6;

std::string messageId(std::int64_t rowId)
{
    return std::to_string(kMessageIdBase + rowId);
}

Json newMsg(ServiceContext& ctx, const ActionRequest& r)
{
    // Asked at every activation, also signed out: that is not an error.
    return Json{{"code", kCodeOk}, {"message", "成功"}, {"ok", r.user && ctx.state.hasUnreadMessages(r.user->id)}};
}

Json myMessage(ServiceContext& ctx, const ActionRequest& r)
{
    const PageRequest page = pageOf(r.form);
    if (page.refusal)
        return *page.refusal;
    Json list = Json::array();
    for (const StoredMessage& m : pageSlice(ctx.state.messages(r.user->id), page.page, kPersonalPageSize))
    {
        list.push_back({{"msgid", messageId(m.id)}, {"msgcontent", m.content}, {"pushtime", m.pushtime}});
        ctx.state.markMessageRead(r.user->id, m.id);
    }
    Json reply = okReply();
    reply["pagesize"] = kPersonalPageSize;
    reply["msglist"] = std::move(list);
    return reply;
}

Json deleteMsg(ServiceContext& ctx, const ActionRequest& r)
{
    const std::string ids = r.form.value("msgid");
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= ids.size())
    {
        std::size_t end = ids.find(',', start);
        if (end == std::string::npos)
            end = ids.size();
        parts.push_back(ids.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::int64_t> rows;
    for (const std::string& part : parts)
    {
        const bool digits = std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || part.size() % kMessageIdWidth != 0 || (part.empty() && parts.size() > 1))
            return errorReply(kCodeBadParameter, "参数错误：msgid");
        for (std::size_t at = 0; at < part.size(); at += kMessageIdWidth)
            rows.push_back(std::stoll(part.substr(at, kMessageIdWidth)) - kMessageIdBase);
    }
    for (const std::int64_t rowId : rows)
        if (rowId > 0)
            ctx.state.deleteMessage(r.user->id, rowId);
    return okReply("删除成功");
}

Json videoList(ServiceContext& ctx, const ActionRequest& r, const std::vector<std::string>& codes)
{
    const PageRequest page = pageOf(r.form);
    if (page.refusal)
        return *page.refusal;
    Json list = Json::array();
    for (const std::string& code : pageSlice(codes, page.page, kPersonalPageSize))
    {
        if (const Json* v = ctx.fixtures.video(code))
            list.push_back(videoItem(ctx, *v, r.user));
    }
    Json reply = okReply();
    reply["pagesize"] = kPersonalPageSize;
    reply["videolist"] = std::move(list);
    return reply;
}

Json myCollection(ServiceContext& ctx, const ActionRequest& r)
{
    return videoList(ctx, r, ctx.state.favourites(r.user->id));
}

Json myPlay(ServiceContext& ctx, const ActionRequest& r)
{
    return videoList(ctx, r, ctx.state.history(r.user->id));
}

Json collection(ServiceContext& ctx, const ActionRequest& r)
{
    Json refusal;
    if (!requestedVideo(ctx, r, refusal))
        return refusal;
    ctx.state.addFavourite(r.user->id, r.form.value("videocode"));
    return okReply("收藏成功");
}

// One code or several joined with ","; an empty text removes nothing.
Json cancelCollection(ServiceContext& ctx, const ActionRequest& r)
{
    const std::string codes = r.form.value("videocode");
    std::size_t start = 0;
    while (start <= codes.size())
    {
        std::size_t end = codes.find(',', start);
        if (end == std::string::npos)
            end = codes.size();
        if (end > start)
            ctx.state.removeFavourite(r.user->id, codes.substr(start, end - start));
        start = end + 1;
    }
    return okReply("取消收藏成功");
}

Json myFocus(ServiceContext& ctx, const ActionRequest& r)
{
    const PageRequest page = pageOf(r.form);
    if (page.refusal)
        return *page.refusal;
    Json list = Json::array();
    for (const std::string& id : pageSlice(ctx.state.follows(r.user->id), page.page, kPersonalPageSize))
    {
        if (const Json* a = ctx.fixtures.artist(id))
            list.push_back(followedArtist(ctx, *a));
    }
    Json reply = okReply();
    reply["pagesize"] = kPersonalPageSize;
    reply["artistlist"] = std::move(list);
    return reply;
}

Json changeFollow(ServiceContext& ctx, const ActionRequest& r, bool follow)
{
    if (auto missing = requireFields(r.form, {"artisterid"}))
        return *missing;
    const std::string id = r.form.value("artisterid");
    const Json* artist = ctx.fixtures.artist(id);
    if (!artist)
        return errorReply(kCodeNotFound, "明星不存在");
    if (follow)
    {
        ctx.state.addFollow(r.user->id, id);
    }
    else
    {
        ctx.state.removeFollow(r.user->id, id);
    }
    Json reply = okReply(follow ? "关注成功" : "取消关注成功");
    reply["fanscount"] = fansOf(ctx, *artist);
    return reply;
}

Json followArtist(ServiceContext& ctx, const ActionRequest& r)
{
    return changeFollow(ctx, r, true);
}
Json cancelFollow(ServiceContext& ctx, const ActionRequest& r)
{
    return changeFollow(ctx, r, false);
}

// A like cannot be taken back; liking again changes nothing.
Json likes(ServiceContext& ctx, const ActionRequest& r)
{
    Json refusal;
    const Json* video = requestedVideo(ctx, r, refusal);
    if (!video)
        return refusal;
    ctx.state.addLike(r.user->id, r.form.value("videocode"));
    Json reply = okReply("点赞成功");
    reply["likestotal"] = likesOf(ctx, *video);
    return reply;
}

Json views(ServiceContext& ctx, const ActionRequest& r)
{
    Json refusal;
    if (!requestedVideo(ctx, r, refusal))
        return refusal;
    ctx.state.addView(r.form.value("videocode"));
    if (r.user)
        ctx.state.addHistory(r.user->id, r.form.value("videocode"));
    return okReply();
}

} // namespace

std::vector<Action> membersListActions()
{
    return {
        {"MembersHandler", "NewMsg", UserNeed::Optional, newMsg},
        {"MembersHandler", "MyMessage", UserNeed::Required, myMessage},
        {"MembersHandler", "DeleteMsg", UserNeed::Required, deleteMsg},
        {"MembersHandler", "MyCollection", UserNeed::Required, myCollection},
        {"MembersHandler", "Collection", UserNeed::Required, collection},
        {"MembersHandler", "CancelCollection", UserNeed::Required, cancelCollection},
        {"MembersHandler", "MyFocus", UserNeed::Required, myFocus},
        {"MembersHandler", "Follow", UserNeed::Required, followArtist},
        {"MembersHandler", "CancelFollow", UserNeed::Required, cancelFollow},
        {"MembersHandler", "MyPlay", UserNeed::Required, myPlay},
        {"MembersHandler", "Likes", UserNeed::Required, likes},
        {"MembersHandler", "Views", UserNeed::Optional, views},
    };
}

} // namespace velora::service

/*
 * Sends signed requests to a running service and checks page lengths, reply keys, refusal codes
 * and the pictures that replies point at. The fixture starts a service before each test, and
 * call() signs the request and hands back the parsed reply. The expected counts and ids belong to
 * the data the service serves, so a change to that data has to be matched here. A refusal is read
 * from the reply's "code" field, while the picture test looks at the HTTP status itself.
 */
#include "tests/tools/service/ServiceTestSupport.h"

#include <set>

namespace velora::service::testing
{
namespace
{

class ListTest : public ServiceTest
{
};

TEST_F(ListTest, RecommendPagesThroughTheWholeList)
{
    // Page sizes alone would not reveal a video repeated on two pages. The set holds distinct
    // codes, so 10 + 10 + 4 items giving 24 entries shows that the pages do not overlap.
    std::set<std::string> seen;
    std::vector<std::size_t> sizes;
    // Page 4 lies past the end of the list and is still expected to answer 200, with an empty list
    // instead of an error.
    for (int page = 1; page <= 4; ++page)
    {
        const Json reply = call("VideoHandler", "Recommend", {{"page", std::to_string(page)}});
        ASSERT_EQ(reply.value("code", 0), 200);
        EXPECT_EQ(reply.value("pagesize", 0), 10);
        // Page 1 is read from "videolist", later pages from "columnlist".
        EXPECT_EQ(reply.at("videolist"), reply.at("columnlist"));
        sizes.push_back(reply.at("videolist").size());
        for (const Json& item : reply.at("videolist"))
            seen.insert(item.value("videocode", ""));
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 4, 0}));
    EXPECT_EQ(seen.size(), 24u);
}

TEST_F(ListTest, ColumnsPageByTens)
{
    // Channel 1 lists artists: its rows carry "isartister", and the first one's "colid" of 101 is
    // the id that ColumnInfo is asked for further down.
    const Json stars = call("VideoHandler", "Column", {{"chid", "1"}, {"page", "1"}}).at("columnlist");
    ASSERT_EQ(stars.size(), 6u);
    EXPECT_TRUE(stars[0].value("isartister", false));
    EXPECT_EQ(stars[0].value("colid", ""), "101");

    // Channel 5 holds 16 entries, so the first page is full and the second carries the remaining
    // 6.
    const std::size_t vr1 = call("VideoHandler", "Column", {{"chid", "5"}, {"page", "1"}}).at("columnlist").size();
    const std::size_t vr2 = call("VideoHandler", "Column", {{"chid", "5"}, {"page", "2"}}).at("columnlist").size();
    EXPECT_EQ(vr1, 10u);
    EXPECT_EQ(vr2, 6u);

    // A well-formed number that names no channel is 404, whereas a page that is not a positive
    // whole number is 400. "2x" catches a parser that stops at the first non-digit and would read
    // it as 2.
    EXPECT_EQ(call("VideoHandler", "Column", {{"chid", "77"}, {"page", "1"}}).value("code", 0), 404);
    for (const char* page : {"0", "-1", "abc", "2x", ""})
    {
        EXPECT_EQ(call("VideoHandler", "Column", {{"chid", "2"}, {"page", page}}).value("code", 0), 400) << page;
    }
}

TEST_F(ListTest, CommentsPageByTens)
{
    // Video 1001 has 13 comments, split 10 and 3. Video 1005 has none, and its reply must still
    // hold the "comments" key, because at() throws when a key is absent.
    const Json first = call("VideoHandler", "GetComments", {{"videocode", "1001"}, {"page", "1"}});
    EXPECT_EQ(first.value("pagesize", 0), 10);
    EXPECT_EQ(first.at("comments").size(), 10u);
    EXPECT_EQ(call("VideoHandler", "GetComments", {{"videocode", "1001"}, {"page", "2"}}).at("comments").size(), 3u);
    EXPECT_TRUE(call("VideoHandler", "GetComments", {{"videocode", "1005"}, {"page", "1"}}).at("comments").empty());
}

// Every action answers with the keys its callers read (and each list
// element with its record's keys).
TEST_F(ListTest, RepliesCarryTheKeysTheScreensRead)
{
    // The collection, the follow and the view come first because the table below demands a
    // non-empty list from MyCollection, MyFocus and MyPlay for this user.
    const UserSession user = registerUser("13800000001");
    call("MembersHandler", "Collection", {{"videocode", "1001"}}, &user);
    call("MembersHandler", "Follow", {{"artisterid", "102"}}, &user);
    call("MembersHandler", "Views", {{"videocode", "1002"}}, &user);

    // One key set for video rows wherever they are listed, so a key missing from a single action's
    // rows shows up as a difference between actions.
    const std::vector<std::string> videoKeys = {"videocode",  "videoname",   "videourl",     "videourl4k", "videoimg",
                                                "coverimg",   "playtime",    "viewstotal",   "likestotal", "isfavorite",
                                                "ispraises",  "isneedlogin", "sharecontent", "infotype",   "colid",
                                                "columnname", "columnintro", "isfollow"};
    struct Case
    {
        const char* handler;
        const char* action;
        Params params;
        // Keys expected at the top level of the reply, beside the list.
        std::vector<std::string> keys;
        // Name of the array to look into, or nullptr when the reply has none; itemKeys is then not
        // read.
        const char* list;
        std::vector<std::string> itemKeys;
    };
    const std::vector<Case> cases = {
        {"VideoHandler", "Recommend", {{"page", "1"}}, {"pagesize"}, "videolist", videoKeys},
        {"VideoHandler", "Channel", {{"page", "1"}}, {}, "channellist", {"channelid", "channelname"}},
        {"VideoHandler", "Column", {{"chid", "2"}, {"page", "1"}}, {}, "columnlist", videoKeys},
        {"VideoHandler", "ColumnInfo", {{"colid", "101"}}, {"artistinfo"}, "videolist", videoKeys},
        {"VideoHandler",
         "Detail",
         {{"videocode", "1001"}},
         {"videocode", "videoname", "videoimg", "coverimg", "video2k", "video4k", "videosd", "playtime", "viewstotal",
          "likestotal", "artistname", "description", "sharecontent", "isneedlogin", "ispraises", "isfavorite", "ok"},
         nullptr,
         {}},
        {"VideoHandler",
         "GetComments",
         {{"videocode", "1001"}, {"page", "1"}},
         {"pagesize"},
         "comments",
         {"nickname", "photo", "commentcontent", "submittimes"}},
        {"VideoHandler",
         "VideoDetail",
         {{"infoid", "1003"}},
         {"infoid", "infotitle", "addtime", "textcontent", "videourl", "videoimg", "atlas", "vrcode", "likestotal",
          "ispraises", "sharecontent", "shareurl", "shareicon", "ok"},
         "imglist",
         {"imgpath", "imgdesc"}},
        {"VideoHandler", "ImgDetail", {{"infoid", "1008"}}, {"infotitle"}, "imglist", {"imgpath", "imgdesc"}},
        {"MembersHandler", "MyCollection", {{"page", "1"}}, {}, "videolist", videoKeys},
        {"MembersHandler", "MyPlay", {{"page", "1"}}, {}, "videolist", videoKeys},
        {"MembersHandler",
         "MyFocus",
         {{"page", "1"}},
         {},
         "artistlist",
         {"artistid", "artistname", "photo", "district", "numberoffuns", "newscount"}},
        {"MembersHandler", "MyMessage", {{"page", "1"}}, {}, "msglist", {"msgid", "msgcontent", "pushtime"}},
        {"MembersHandler", "NewMsg", {}, {"ok"}, nullptr, {}},
        {"AppManagement", "AppHelper", {}, {"ok"}, "Aqlist", {"Qtitle", "Acontent"}},
        {"AdvManagement", "GetStartAdvs", {}, {}, "advs", {"advimg"}},
    };
    for (const Case& c : cases)
    {
        const Json reply = call(c.handler, c.action, c.params, &user);
        // Stops at the first refused action, since the key checks after it would only repeat the
        // same failure.
        ASSERT_EQ(reply.value("code", 0), 200) << c.action << ": " << reply.dump();
        for (const std::string& k : c.keys)
            EXPECT_TRUE(reply.contains(k)) << c.action << " lacks " << k;
        if (!c.list)
            continue;
        // The emptiness check has to be fatal: indexing a const JSON array with [0] does no bounds
        // check.
        ASSERT_TRUE(reply.contains(c.list) && !reply.at(c.list).empty()) << c.action << " lacks " << c.list;
        for (const std::string& k : c.itemKeys)
        {
            EXPECT_TRUE(reply.at(c.list)[0].contains(k)) << c.action << " items lack " << k;
        }
    }
    // Addresses point at this service; counters are texts, as the screens show them.
    const Json item = call("VideoHandler", "Recommend", {{"page", "1"}}).at("videolist")[0];
    // rfind with position 0 can match only at the very start, so a result of 0 means the address
    // begins with the service's root.
    EXPECT_EQ(item.value("videoimg", "").rfind(service_->root(), 0), 0u);
    EXPECT_TRUE(item.at("likestotal").is_string());
}

TEST_F(ListTest, UnknownItemsAreRefused)
{
    // A code that matches no video is 404, and leaving the parameter out is 400.
    EXPECT_EQ(call("VideoHandler", "Detail", {{"videocode", "nope"}}).value("code", 0), 404);
    EXPECT_EQ(call("VideoHandler", "Detail").value("code", 0), 400);
    // These ids exist, but for other actions: 1001 is a video code, and 1003 is answered by
    // VideoDetail. An id must not be accepted by an action of another kind.
    EXPECT_EQ(call("VideoHandler", "ColumnInfo", {{"colid", "1001"}}).value("code", 0), 404);
    EXPECT_EQ(call("VideoHandler", "VideoDetail", {{"infoid", "1001"}}).value("code", 0), 404);
    EXPECT_EQ(call("VideoHandler", "ImgDetail", {{"infoid", "1003"}}).value("code", 0), 404);
}

TEST_F(ListTest, PicturesOfTheRepliesAreServed)
{
    const std::string address =
        call("VideoHandler", "Recommend", {{"page", "1"}}).at("videolist")[0].value("videoimg", "");
    // The client already holds host and port, so the root is cut off and only the path, with its
    // leading slash put back, is requested.
    const std::string path = "/" + address.substr(service_->root().size());
    const auto first = get(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("Content-Type"), "image/jpeg");
    // A JPEG file starts with these bytes, so the body is checked as well as the declared type.
    EXPECT_EQ(first->body.substr(0, 3), "\xFF\xD8\xFF");
    // Asking twice must give identical bytes, while another video's picture must differ; one fixed
    // image for all would fail the second check.
    EXPECT_EQ(get(path)->body, first->body);
    EXPECT_NE(get("/images/video-1002.jpg")->body, first->body);
    // An uppercase letter, an escaped slash that decodes to "../x.jpg", an underscore and a photo
    // name that is not served are each expected to give 404.
    for (const char* bad :
         {"/images/Video.jpg", "/images/..%2Fx.jpg", "/images/a_b.jpg", "/photos/0123456789abcdef.jpg"})
    {
        EXPECT_EQ(get(bad)->status, 404) << bad;
    }
}

} // namespace
} // namespace velora::service::testing

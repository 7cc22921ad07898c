// The actions of the application's web service, in one table: handler,
// action name, the parameters the caller puts into the parameter
// dictionary, whether the "加载中" overlay is shown, whether the action is
// only sent while signed in, and the reply keys the callers read.
//
// Every caller builds its address and its parameters from here, so a name
// is written once. The transport adds the user fields ("useraccounts",
// "usersign") and the common fields ("timestamp", "appid", "v", "sign",
// "mac") itself (NetWorkUtil.h); they are not repeated per action.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class ServiceHandler {
    MembersHandler,  // account and personal lists
    VideoHandler,    // content
    AppManagement,   // feedback and help
    AdvManagement,   // start advertisement
};

enum class ServiceOverlay {
    none,
    shown,
    byCaller,  // some callers show it, others do not (see the calling Part)
};

struct ServiceAction {
    ServiceHandler handler;
    std::string_view name;
    std::vector<std::string_view> parameters;
    ServiceOverlay overlay;
    bool signedInOnly;
    std::vector<std::string_view> replyKeys;
};

// Parameter names.
namespace ServiceParameter {
inline constexpr const char* useraccounts = "useraccounts";
inline constexpr const char* usersign = "usersign";
inline constexpr const char* password = "password";
inline constexpr const char* oldpassword = "oldpassword";
inline constexpr const char* newpassword = "newpassword";
inline constexpr const char* mobiletype = "mobiletype";
inline constexpr const char* regip = "regip";
inline constexpr const char* messagecode = "messagecode";
inline constexpr const char* nickname = "nickname";
inline constexpr const char* email = "email";
inline constexpr const char* page = "page";
inline constexpr const char* msgid = "msgid";
inline constexpr const char* videocode = "videocode";
inline constexpr const char* artisterid = "artisterid";
inline constexpr const char* chid = "chid";
inline constexpr const char* colid = "colid";
inline constexpr const char* commentcontent = "commentcontent";
inline constexpr const char* infoid = "infoid";
inline constexpr const char* contactinfo = "contactinfo";
inline constexpr const char* feedback = "feedback";
// The file part of the photo upload.
inline constexpr const char* uploadFile = "uploadFile";
}  // namespace ServiceParameter

// "mobiletype" of "logon" and "reg".
inline constexpr const char* kServiceMobileType = "ios";

namespace ServiceActions {
// MembersHandler
extern const ServiceAction logon, reg, SendMsg, updatepwd, changepwd, PerfectInfo, UploadPhoto, NewMsg, MyMessage,
    DeleteMsg, MyCollection, Collection, CancelCollection, MyFocus, Follow, CancelFollow, MyPlay, Likes, Views;
// VideoHandler
extern const ServiceAction Recommend, Channel, Column, ColumnInfo, Detail, GetComments, SubmitComment, VideoDetail,
    ImgDetail;
// AppManagement
extern const ServiceAction feedback, AppHelper;
// AdvManagement
extern const ServiceAction GetStartAdvs;

// Every action above, handler by handler.
const std::vector<const ServiceAction*>& all();
}  // namespace ServiceActions

const char* serviceHandlerName(ServiceHandler handler);
// The service root + "services/_Interface/" + handler + "/": callers append
// the action name to it.
std::string serviceHandlerAddress(ServiceHandler handler);
std::string serviceActionAddress(const ServiceAction& action);

// Static files under the service root (plain downloads, not actions).
inline constexpr const char* kServiceSharePage = "apps/index.html";
inline constexpr const char* kServiceARPack = "apps/gs61.zip";
std::string serviceStaticFileAddress(std::string_view path);

// The "page" of a load-more: the items held divided by the page size, plus
// one ("1" when the page size is not positive).
std::string servicePageAfter(std::size_t itemsHeld, long pageSize);

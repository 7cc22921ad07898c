#include "app/service/ServiceActions.h"

#include "app/service/AppSettings.h"

using H = ServiceHandler;
using O = ServiceOverlay;

namespace ServiceActions {

const ServiceAction logon{H::MembersHandler, "logon", {"useraccounts", "password", "mobiletype", "regip"},
                          O::shown,          false,   {"useraccounts", "usersign", "nickname", "photo", "email"}};
const ServiceAction reg{H::MembersHandler, "reg", {"useraccounts", "password", "mobiletype", "messagecode", "regip"},
                        O::shown,          false, {"useraccounts", "usersign", "nickname", "photo", "email"}};
const ServiceAction SendMsg{H::MembersHandler, "SendMsg", {"useraccounts"}, O::byCaller, false, {}};
const ServiceAction updatepwd{H::MembersHandler, "updatepwd", {"useraccounts", "messagecode", "newpassword"},
                              O::shown,          false,       {"ok"}};
const ServiceAction changepwd{H::MembersHandler, "changepwd", {"oldpassword", "newpassword"}, O::none, true, {}};
const ServiceAction PerfectInfo{H::MembersHandler, "PerfectInfo", {"nickname", "email"}, O::none, true, {}};
const ServiceAction UploadPhoto{H::MembersHandler, "UploadPhoto", {}, O::shown, true, {"photo"}};
const ServiceAction NewMsg{H::MembersHandler, "NewMsg", {}, O::none, false, {"ok"}};
const ServiceAction MyMessage{H::MembersHandler, "MyMessage", {"page"}, O::none, false, {"msglist"}};
const ServiceAction DeleteMsg{H::MembersHandler, "DeleteMsg", {"msgid"}, O::none, false, {}};
const ServiceAction MyCollection{H::MembersHandler, "MyCollection", {"page"}, O::none, false, {"videolist"}};
const ServiceAction Collection{H::MembersHandler, "Collection", {"videocode"}, O::none, true, {}};
const ServiceAction CancelCollection{H::MembersHandler, "CancelCollection", {"videocode"}, O::byCaller, false, {}};
const ServiceAction MyFocus{H::MembersHandler, "MyFocus", {"page"}, O::none, false, {"artistlist"}};
const ServiceAction Follow{H::MembersHandler, "Follow", {"artisterid"}, O::none, true, {"fanscount"}};
const ServiceAction CancelFollow{H::MembersHandler, "CancelFollow", {"artisterid"}, O::none, false, {"fanscount"}};
const ServiceAction MyPlay{H::MembersHandler, "MyPlay", {"page"}, O::none, false, {"videolist"}};
const ServiceAction Likes{H::MembersHandler, "Likes", {"videocode"}, O::none, true, {"likestotal"}};
const ServiceAction Views{H::MembersHandler, "Views", {"videocode"}, O::shown, false, {}};

const ServiceAction Recommend{H::VideoHandler, "Recommend", {"page"},
                              O::none,         false,       {"pagesize", "videolist", "columnlist"}};
const ServiceAction Channel{H::VideoHandler, "Channel", {"page"}, O::shown, false, {"channellist"}};
const ServiceAction Column{H::VideoHandler, "Column", {"chid", "page"}, O::none, false, {"columnlist"}};
const ServiceAction ColumnInfo{H::VideoHandler, "ColumnInfo", {"colid"}, O::none, false, {"videolist", "artistinfo"}};
const ServiceAction Detail{H::VideoHandler, "Detail", {"videocode"}, O::none, false, {"description"}};
const ServiceAction GetComments{H::VideoHandler, "GetComments", {"videocode", "page"},
                                O::byCaller,     false,         {"comments", "pagesize"}};
const ServiceAction SubmitComment{H::VideoHandler, "SubmitComment", {"videocode", "commentcontent"},
                                  O::none,         false,           {}};
const ServiceAction VideoDetail{H::VideoHandler, "VideoDetail", {"infoid"}, O::shown, false, {}};
const ServiceAction ImgDetail{H::VideoHandler, "ImgDetail", {"infoid"}, O::shown, false, {"imglist", "infotitle"}};

const ServiceAction feedback{H::AppManagement, "feedback", {"contactinfo", "feedback"}, O::none, false, {}};
const ServiceAction AppHelper{H::AppManagement, "AppHelper", {}, O::none, false, {"ok", "Aqlist"}};

const ServiceAction GetStartAdvs{H::AdvManagement, "GetStartAdvs", {}, O::none, false, {"advs"}};

const std::vector<const ServiceAction*>& all() {
    static const std::vector<const ServiceAction*> actions = {
        &logon,    &reg,          &SendMsg,      &updatepwd,    &changepwd,     &PerfectInfo,      &UploadPhoto,
        &NewMsg,   &MyMessage,    &DeleteMsg,    &MyCollection, &Collection,    &CancelCollection, &MyFocus,
        &Follow,   &CancelFollow, &MyPlay,       &Likes,        &Views,         &Recommend,        &Channel,
        &Column,   &ColumnInfo,   &Detail,       &GetComments,  &SubmitComment, &VideoDetail,      &ImgDetail,
        &feedback, &AppHelper,    &GetStartAdvs,
    };
    return actions;
}

}  // namespace ServiceActions

const char* serviceHandlerName(ServiceHandler handler) {
    switch (handler) {
    case H::MembersHandler: return "MembersHandler";
    case H::VideoHandler: return "VideoHandler";
    case H::AppManagement: return "AppManagement";
    case H::AdvManagement: return "AdvManagement";
    }
    return "";
}

std::string serviceHandlerAddress(ServiceHandler handler) {
    return AppSettings::shared().webServiceRoot() + "services/_Interface/" + serviceHandlerName(handler) + "/";
}

std::string serviceActionAddress(const ServiceAction& action) {
    return serviceHandlerAddress(action.handler) + std::string(action.name);
}

std::string serviceStaticFileAddress(std::string_view path) {
    return AppSettings::shared().webServiceRoot() + std::string(path);
}

std::string servicePageAfter(std::size_t itemsHeld, long pageSize) {
    if (pageSize <= 0) return "1";
    return std::to_string(itemsHeld / static_cast<std::size_t>(pageSize) + 1);
}

// AppManagement (feedback and help) and AdvManagement (start advertisement).

#include "tools/service/Actions.h"
#include "tools/service/Utf8.h"
#include "tools/service/Validation.h"

namespace velora::service
{

namespace
{

// The refusal text in feedback() spells out 2000, so a change here has to be made there too.
constexpr std::size_t kLongestFeedback = 2000;
constexpr std::size_t kLongestContact = 100;

// Checks the text before the contact and stores nothing when either is refused. The contact has
// only an upper limit, so an empty one passes; a count of 100 is taken, 101 refused.
Json feedback(ServiceContext& ctx, const ActionRequest& r)
{
    const std::string text = r.form.value("feedback");
    const std::string contact = r.form.value("contactinfo");
    if (!isShortText(text, kLongestFeedback))
        return errorReply(kCodeBadParameter, "反馈内容应为1到2000个字");
    if (characterCount(contact) > kLongestContact)
        return errorReply(kCodeBadParameter, "联系方式过长");
    // The action is UserNeed::Optional, so r.user can be empty; the feedback is then stored with
    // no account id instead of being refused.
    ctx.state.addFeedback(r.user ? std::optional<std::int64_t>(r.user->id) : std::nullopt, contact, text);
    return okReply("感谢您的反馈");
}

Json appHelper(ServiceContext& ctx, const ActionRequest&)
{
    Json reply = okReply();
    reply["ok"] = 1;
    reply["Aqlist"] = ctx.fixtures.helpList;
    return reply;
}

Json getStartAdvs(ServiceContext& ctx, const ActionRequest&)
{
    Json reply = okReply();
    reply["advs"] = ctx.fixtures.adverts;
    return reply;
}

} // namespace

std::vector<Action> appActions()
{
    return {
        {"AppManagement", "feedback", UserNeed::Optional, feedback},
        {"AppManagement", "AppHelper", UserNeed::None, appHelper},
        {"AdvManagement", "GetStartAdvs", UserNeed::None, getStartAdvs},
    };
}

} // namespace velora::service

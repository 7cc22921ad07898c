// MembersHandler, account actions: sign-in, registration, verification
// codes, passwords, the profile and the photo.
//
// Sign-in and registration refusals that the forms report themselves
// (wrong password, account taken, wrong code) come back with "code" 200 and
// no "useraccounts", as the forms expect; malformed parameters are refused
// with a non-200 code, shown by the client.

#include "tools/service/Actions.h"
#include "tools/service/Items.h"
#include "tools/service/Secrets.h"
#include "tools/service/Validation.h"

namespace velora::service
{

namespace
{

constexpr std::size_t kLargestPhoto = 4 * 1024 * 1024;

Json signedInReply(ServiceContext& ctx, const Account& account, const char* message)
{
    const std::string token = newUserToken();
    ctx.state.addSession(account.id, tokenDigest(token));
    return Json{{"code", kCodeOk},       {"message", message},           {"useraccounts", account.account},
                {"usersign", token},     {"nickname", account.nickname}, {"photo", account.photo},
                {"email", account.email}};
}

Json notSignedIn(const char* message)
{
    return Json{{"code", kCodeOk}, {"message", message}};
}

std::string defaultNickname(const std::string& account)
{
    if (const std::size_t at = account.find('@'); at != std::string::npos)
        return account.substr(0, std::min<std::size_t>(at, 20));
    return "用户" + account.substr(account.size() - 4);
}

std::optional<Json> refuseAccountAndPassword(const std::string& account, const std::string& password)
{
    if (!isAccountName(account))
        return errorReply(kCodeBadParameter, "手机号或邮箱格式不正确");
    if (!isAcceptablePassword(password))
        return errorReply(kCodeBadParameter, "密码长度应为6到64位");
    return std::nullopt;
}

Json logon(ServiceContext& ctx, const ActionRequest& r)
{
    if (auto refusal = requireFields(r.form, {"useraccounts", "password"}))
        return *refusal;
    const auto account = ctx.state.findAccount(r.form.value("useraccounts"));
    const auto stored = account ? ctx.state.passwordOf(account->id) : std::nullopt;
    if (!stored || !passwordMatches(r.form.value("password"), *stored))
        return notSignedIn("账号或密码错误");
    return signedInReply(ctx, *account, "登录成功");
}

Json reg(ServiceContext& ctx, const ActionRequest& r)
{
    if (auto refusal = requireFields(r.form, {"useraccounts", "password", "messagecode"}))
        return *refusal;
    const std::string name = r.form.value("useraccounts");
    const std::string password = r.form.value("password");
    if (auto refusal = refuseAccountAndPassword(name, password))
        return *refusal;
    if (ctx.state.verificationCode(name) != r.form.value("messagecode"))
        return notSignedIn("验证码错误");

    Account fresh;
    fresh.account = name;
    fresh.nickname = defaultNickname(name);
    fresh.email = isEmailAddress(name) ? name : std::string();
    fresh.photo = ctx.fixtures.defaultPhoto;
    const auto created = ctx.state.createAccount(fresh, hashPassword(password));
    if (!created)
        return notSignedIn("该账号已注册");
    ctx.state.dropVerificationCode(name);
    for (const std::string& m : ctx.fixtures.welcomeMessages)
        ctx.state.addMessage(created->id, m, displayTimeNow());
    return signedInReply(ctx, *created, "注册成功");
}

// The code goes to the stand-in's outbox ("/_control/outbox"), where a
// test or a developer reads it, in place of a text message or an e-mail.
Json sendMsg(ServiceContext& ctx, const ActionRequest& r)
{
    const std::string name = r.form.value("useraccounts");
    if (!isAccountName(name))
        return errorReply(kCodeBadParameter, "手机号或邮箱格式不正确");
    ctx.state.setVerificationCode(name, newVerificationCode());
    return okReply("验证码已发送");
}

Json updatePwd(ServiceContext& ctx, const ActionRequest& r)
{
    if (auto refusal = requireFields(r.form, {"useraccounts", "messagecode", "newpassword"}))
        return *refusal;
    const std::string name = r.form.value("useraccounts");
    if (auto refusal = refuseAccountAndPassword(name, r.form.value("newpassword")))
        return *refusal;
    const auto account = ctx.state.findAccount(name);
    if (!account)
        return Json{{"code", kCodeOk}, {"ok", false}, {"message", "账号不存在"}};
    if (ctx.state.verificationCode(name) != r.form.value("messagecode"))
    {
        return Json{{"code", kCodeOk}, {"ok", false}, {"message", "验证码错误"}};
    }
    ctx.state.setPassword(account->id, hashPassword(r.form.value("newpassword")));
    ctx.state.dropVerificationCode(name);
    return Json{{"code", kCodeOk}, {"ok", true}, {"message", "修改成功"}};
}

Json changePwd(ServiceContext& ctx, const ActionRequest& r)
{
    if (auto refusal = requireFields(r.form, {"oldpassword", "newpassword"}))
        return *refusal;
    const auto stored = ctx.state.passwordOf(r.user->id);
    if (!stored || !passwordMatches(r.form.value("oldpassword"), *stored))
        return errorReply(kCodeBadParameter, "旧密码错误");
    if (!isAcceptablePassword(r.form.value("newpassword")))
        return errorReply(kCodeBadParameter, "密码长度应为6到64位");
    ctx.state.setPassword(r.user->id, hashPassword(r.form.value("newpassword")));
    return okReply("修改成功");
}

Json perfectInfo(ServiceContext& ctx, const ActionRequest& r)
{
    const std::string nickname = r.form.value("nickname");
    const std::string email = r.form.value("email");
    if (!isShortText(nickname, 20))
        return errorReply(kCodeBadParameter, "昵称应为1到20个字");
    if (!email.empty() && !isEmailAddress(email))
        return errorReply(kCodeBadParameter, "邮箱格式不正确");
    ctx.state.setProfile(r.user->id, nickname, email);
    return okReply("保存成功");
}

// The client declares "image/png" whatever it sends: the bytes decide.
const char* pictureType(const std::string& bytes)
{
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0)
        return "image/jpeg";
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0)
        return "image/png";
    return nullptr;
}

Json uploadPhoto(ServiceContext& ctx, const ActionRequest& r)
{
    const auto file = r.files.find("uploadFile");
    if (file == r.files.end())
        return errorReply(kCodeBadParameter, "缺少参数：uploadFile");
    const std::string& bytes = file->second.content;
    const char* type = pictureType(bytes);
    if (!type)
        return errorReply(kCodeBadParameter, "图片格式错误");
    if (bytes.size() > kLargestPhoto)
        return errorReply(kCodeBadParameter, "图片过大");
    const std::string id = newFileId();
    const std::string address = ctx.root + "photos/" + id + (std::string_view(type) == "image/png" ? ".png" : ".jpg");
    ctx.state.replacePhoto(r.user->id, id, bytes, type);
    ctx.state.setPhoto(r.user->id, address);
    return Json{{"code", kCodeOk}, {"message", "上传成功"}, {"photo", address}};
}

} // namespace

std::vector<Action> membersAccountActions()
{
    return {
        {"MembersHandler", "logon", UserNeed::None, logon},
        {"MembersHandler", "reg", UserNeed::None, reg},
        {"MembersHandler", "SendMsg", UserNeed::None, sendMsg},
        {"MembersHandler", "updatepwd", UserNeed::None, updatePwd},
        {"MembersHandler", "changepwd", UserNeed::Required, changePwd},
        {"MembersHandler", "PerfectInfo", UserNeed::Required, perfectInfo},
        {"MembersHandler", "UploadPhoto", UserNeed::Required, uploadPhoto},
    };
}

} // namespace velora::service

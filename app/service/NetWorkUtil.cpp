#include "app/service/NetWorkUtil.h"

#include "app/service/AppSettings.h"
#include "app/service/GLT.h"
#include "app/service/MRUserInfo.h"
#include "app/service/ServiceActions.h"
#include "app/service/ServiceRequests.h"
#include "app/service/Utils.h"
#include "platform/foundation/ActivityLog.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/FileNameEscaping.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/NSBundle.h"
#include "platform/net/HTTPClient.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIViewController.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kNetworkFailureText = "网络异常";

std::string timestampText() {
    return std::to_string(static_cast<long long>(std::floor(NSDate::date().timeIntervalSince1970())));
}

// The model name, or the raw machine identifier for a device the table
// does not know: the requests must go out either way.
std::string deviceModelText() {
    if (auto name = Utils::deviceInfo()) return *name;
    return UIDevice::currentDevice()->machine();
}

std::string shortVersionText() {
    return NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue();
}

std::shared_ptr<ProgressHUD> showLoadingOverlay(const std::shared_ptr<UIViewController>& controller,
                                                const std::string& text) {
    if (!controller) return nullptr;
    const auto view = controller->view();
    auto hud = std::make_shared<ProgressHUD>(view);
    hud->setLabelText(text);
    view->addSubview(hud);
    hud->show(true);
    return hud;
}

std::shared_ptr<UIView> viewOf(const std::weak_ptr<UIViewController>& controller) {
    const auto strong = controller.lock();
    return strong ? strong->view() : nullptr;
}

// "code" read as an integer: 200 and "200" succeed; a missing code is 0.
bool isSuccessReply(const Value& reply) { return reply.objectForKey("code").intValue() == 200; }

// What a failed reply tells the user: its "message". A reply without
// "code" shows an empty toast, whatever "message" (often "成功") it has.
std::string failureTextOf(const Value& reply) {
    if (!reply.containsKey("code")) return {};
    return reply.objectForKey("message").stringValue();
}

// "request Video/VideoList: ok" for the terminal; the bodies stay in the debug log.
void logRequestOutcome(const std::string& url, const std::string& outcome) {
    const std::string::size_type at = url.find("_Interface/");
    const std::string action = at == std::string::npos ? url : url.substr(at + 11);
    activityLog("request " + action + ": " + outcome);
}

std::string outcomeOf(const Value& reply) {
    if (isSuccessReply(reply)) return "ok";
    if (!reply.containsKey("code")) return "no code";
    return "code " + reply.objectForKey("code").stringValue() + " " + reply.objectForKey("message").stringValue();
}

}  // namespace

Value NetWorkUtil::signedFormWithParameters(Value& parameters) {
    if (!parameters.isDictionary()) parameters = Value::dict();
    const auto user = MRUserInfo::sharedMRUserInfo();
    if (user->isAreadyLoggin()) {
        parameters.setObjectForKey(Value(user->useraccounts()), ServiceParameter::useraccounts);
        parameters.setObjectForKey(Value(user->usersign()), ServiceParameter::usersign);
    }
    Value form = Value::dict({
        {"timestamp", timestampText()},
        {"appid", AppSettings::shared().webServiceAppId()},
        {"v", shortVersionText()},
        {"sign", Utils::sign(parameters)},
        {"mac", deviceModelText()},
    });
    for (const auto& [key, value] : parameters.dictionaryValue()) form.setObjectForKey(value, key);
    return form;
}

std::string NetWorkUtil::uploadFileName(const std::string& nickname) {
    if (nickname.empty()) return "photo";
    return escapedFileNameComponent(nickname, "\"");  // a quote would end the form field's file name
}

void NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(const std::string& url, Value& parameters,
                                                              Success success, Fail fail, bool showHud,
                                                              const Caller& caller) {
    const auto controller = GLT::delegateWindowRootViewController();
    const std::weak_ptr<UIViewController> toastHost = controller;
    auto request =
        ServiceRequests::shared().begin(caller, showHud ? showLoadingOverlay(controller, "加载中") : nullptr);
    const Value form = signedFormWithParameters(parameters);
    DLog(form);

    auto onReply = [url, request, toastHost, success, fail](const HTTPResponse&, const Value& reply) {
        ServiceRequests::shared().end(request);
        request->removeOverlay();
        DLog(Utils::dictionaryToJson(reply));
        logRequestOutcome(url, outcomeOf(reply));
        if (request->callerIsGone()) return;
        if (!isSuccessReply(reply)) {
            GLT::showServiceToast(viewOf(toastHost), failureTextOf(reply));
            if (fail) fail();
            return;
        }
        if (!success) return;
        GLT::hideInRootView();
        success(reply);
    };
    auto onFailure = [url, request, toastHost, fail](const HTTPError& error) {
        ServiceRequests::shared().end(request);
        DLog(error.description());
        logRequestOutcome(url, "failed: " + error.description());
        const bool callerIsGone = request->callerIsGone();
        if (fail && !callerIsGone) fail();
        request->removeOverlay();
        if (!callerIsGone) GLT::showServiceToast(viewOf(toastHost), kNetworkFailureText);
    };
    request->operation = HTTPClient::client()->POST(url, form, std::move(onReply), std::move(onFailure));
}

void NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHudType(const std::string& url, Value& parameters,
                                                                  TypedSuccess success, Fail fail, bool showHud,
                                                                  long type, const Caller& caller) {
    postJSONWithUrlParametersSuccessFailShowHud(
        url, parameters,
        [success = std::move(success), type](const Value& reply) {
            if (success) success(reply, type);
        },
        [fail = std::move(fail)] {
            if (fail) fail();
        },
        showHud, caller);
}

void NetWorkUtil::uploadImageSuccessFailShowHud(const std::shared_ptr<UIImage>& image, Success success, Fail fail,
                                                bool showHud, const Caller& caller) {
    const auto controller = GLT::keyWindowRootViewController();
    const std::weak_ptr<UIViewController> toastHost = controller;
    auto request =
        ServiceRequests::shared().begin(caller, showHud ? showLoadingOverlay(controller, "正在上传头像") : nullptr);
    Value parameters = defaultMD5TokenDictionary();
    const Value form = signedFormWithParameters(parameters);
    DLog(form);

    const auto jpeg = UIImageJPEGRepresentation(image, 0.5);
    if (!jpeg) {
        // Nothing to send: a clear failure rather than an empty part.
        ServiceRequests::shared().end(request);
        DLog("ERR:the photo cannot be encoded as JPEG; nothing was uploaded");
        request->removeOverlay();
        if (fail) fail();
        return;
    }
    const MultipartFilePart part{ServiceParameter::uploadFile,
                                 uploadFileName(MRUserInfo::sharedMRUserInfo()->nickname()), "image/png", *jpeg};

    auto onFailure = [request, toastHost, fail](const HTTPError& error) {
        ServiceRequests::shared().end(request);
        DLog(error.description());
        const bool callerIsGone = request->callerIsGone();
        if (fail && !callerIsGone) fail();
        request->removeOverlay();
        if (!callerIsGone) GLT::showPlainToast(viewOf(toastHost), kNetworkFailureText);
    };
    auto onReply = [request, toastHost, success, fail, onFailure](const HTTPResponse& response, const Value& body) {
        const std::string text(body.bytes().begin(), body.bytes().end());
        DLog(text);
        auto reply = NSJSONSerialization::JSONObjectWithData(text);
        if (!reply) {
            onFailure(HTTPError{NSURLErrorCannotParseResponse, "The upload's reply is not JSON.", response.URL,
                                response.statusCode});
            return;
        }
        ServiceRequests::shared().end(request);
        request->removeOverlay();
        if (request->callerIsGone()) return;
        // Judged like every POST: only "code" 200 is an uploaded photo. Not
        // examining "code" would toast "上传成功" and hand the screen a photo
        // the service refused: a failure reported as success.
        if (!isSuccessReply(*reply)) {
            GLT::showPlainToast(viewOf(toastHost), failureTextOf(*reply));
            if (fail) fail();
            return;
        }
        if (!success) return;
        GLT::showPlainToast(viewOf(toastHost), "上传成功");
        success(*reply);
    };
    auto client = std::make_shared<HTTPClient>(HTTPResponseKind::data);
    request->operation = client->POSTMultipart(serviceActionAddress(ServiceActions::UploadPhoto), form, {part},
                                               std::move(onReply), std::move(onFailure));
}

void NetWorkUtil::getJsonWithUrlSuccessFail(const std::string& url, const Value& parameters, Success success, Fail fail,
                                            const Caller& caller) {
    auto request = ServiceRequests::shared().begin(caller, nullptr);
    auto onReply = [url, request, success](const HTTPResponse&, const Value& reply) {
        ServiceRequests::shared().end(request);
        logRequestOutcome(url, "ok");
        if (!request->callerIsGone() && success) success(reply);
    };
    auto onFailure = [url, request, fail](const HTTPError& error) {
        ServiceRequests::shared().end(request);
        DLog(error.description());
        logRequestOutcome(url, "failed: " + error.description());
        if (!request->callerIsGone() && fail) fail();
    };
    request->operation = HTTPClient::client()->GET(url, parameters, std::move(onReply), std::move(onFailure));
}

void NetWorkUtil::cancelOperation(const void* caller) { ServiceRequests::shared().cancelRequestsOf(caller); }

std::size_t NetWorkUtil::requestsUnderWay() { return ServiceRequests::shared().count(); }

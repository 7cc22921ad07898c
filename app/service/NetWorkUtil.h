// NetWorkUtil: the application's only client of its own web service.
//
// A POST takes the request address, the caller's mutable parameter
// dictionary and two blocks. The client adds the signed-in user's
// "useraccounts" and "usersign" to the caller's dictionary (replacing the
// caller's own), signs it (Utils::sign), adds "timestamp", "appid", "v",
// "sign" and "mac", posts the form, and judges the JSON reply by its
// "code": 200 (a number or a numeric text) calls the success block, any
// other code, or none, shows the reply's "message" in a one-second toast
// and calls the fail block. A transport failure (no connection, time-out,
// status outside 200-299, a content type other than JSON, a body that is
// not JSON) calls the fail block and shows "网络异常". The screens rely on
// this: their own fail blocks show nothing.
//
// A caller (a screen) may tie its requests to itself: once it is gone,
// its requests' blocks do not run and no toast is shown for them, and
// cancelOperation(caller) cancels those still under way (their blocks do
// not run either). Every request's progress overlay is removed whatever
// the outcome. The log gets each form, each reply and each transport error,
// with "password", "oldpassword", "newpassword" and "usersign" masked.
//
// All calls and all blocks are on the main thread.
#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class UIImage;

class NetWorkUtil {
public:
    using Success = std::function<void(const Value& reply)>;
    using TypedSuccess = std::function<void(const Value& reply, long type)>;
    using Fail = std::function<void()>;
    // The screen a request belongs to; null for none.
    using Caller = std::shared_ptr<const void>;

    // showHud: the "加载中" overlay on the window's root view while the
    // request runs.
    static void postJSONWithUrlParametersSuccessFailShowHud(const std::string& url, Value& parameters, Success success,
                                                            Fail fail, bool showHud, const Caller& caller = nullptr);
    // The same; the success block also gets the type given here (the
    // channel screen tells its tabs' replies apart with it).
    static void postJSONWithUrlParametersSuccessFailShowHudType(const std::string& url, Value& parameters,
                                                                TypedSuccess success, Fail fail, bool showHud,
                                                                long type, const Caller& caller = nullptr);
    // The user's photo as a multipart form to MembersHandler/UploadPhoto:
    // the signed fields and the file part "uploadFile" (declared
    // "image/png", the JPEG of the image at quality 0.5, the nickname as
    // its file name). The reply is judged by "code" like every POST; on
    // success the toast says "上传成功".
    static void uploadImageSuccessFailShowHud(const std::shared_ptr<UIImage>& image, Success success, Fail fail,
                                              bool showHud, const Caller& caller = nullptr);
    // A plain GET with the parameters as the query: no fields added, no
    // overlay, no toast; the certificate chain and host name are checked.
    static void getJsonWithUrlSuccessFail(const std::string& url, const Value& parameters, Success success, Fail fail,
                                          const Caller& caller = nullptr);

    // Cancels the caller's requests under way: no block of theirs runs, no
    // toast shows, their overlays go.
    static void cancelOperation(const void* caller);
    template <typename T>
    static void cancelOperation(const std::shared_ptr<T>& caller) {
        cancelOperation(static_cast<const void*>(caller.get()));
    }

    // A new empty parameter dictionary.
    static Value defaultMD5TokenDictionary() { return Value::dict(); }

    // The requests started and not yet answered or cancelled.
    static std::size_t requestsUnderWay();

private:
    // The form a POST sends for the parameters, which get the user fields
    // first: the five common fields, then the parameters.
    static Value signedFormWithParameters(Value& parameters);
    // The file name of the upload's file part for a nickname: path
    // separators, quotes, "%" and control characters escaped as %XX.
    static std::string uploadFileName(const std::string& nickname);
};

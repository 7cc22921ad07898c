// Reads a nib's keyed archive into views; see UINibLoading.h for the form.
// The archive reader bounds the nesting and the sharing of what it reads, so
// the views made here are at most the objects the file holds, and the
// recursion is at most its nesting.
#include "platform/uikit/UINibLoading.h"

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <cmath>
#include <optional>

namespace {

// The reason a view's form is refused, or nothing.
using Problem = std::optional<std::string>;

// The finite test matters for the range checks of the callers: every comparison with NaN is false,
// so NaN would pass as neither too low nor too high.
bool isFiniteNumber(const Value& value) {
    return (value.isInteger() || value.isReal()) && std::isfinite(value.doubleValue());
}

// Absent (or null) fields are fine; present ones must be of their kind.
// count numbers from low to high, which range names.
Problem readNumbers(const Value& fields, const char* key, std::size_t count, double low, double high, const char* range,
                    std::vector<double>& out) {
    const Value& value = fields[key];
    out.clear();
    // An empty out is how callers learn that the field was absent. They ask for four numbers, so a
    // field that was read never leaves it empty.
    if (value.isNull()) return std::nullopt;
    const auto refuse = [&] {
        return "\"" + std::string(key) + "\" is not " + std::to_string(count) + " numbers " + range;
    };
    if (!value.isArray() || value.arrayValue().size() != count) return refuse();
    for (const Value& item : value.arrayValue()) {
        if (!isFiniteNumber(item) || item.doubleValue() < low || item.doubleValue() > high) return refuse();
        out.push_back(item.doubleValue());
    }
    return std::nullopt;
}

// Leaves out untouched when the field is absent, so a caller that starts with null can keep the
// view's own colour. The values 1, 0, 0, 0.5 give a half transparent red.
Problem readColor(const Value& fields, const char* key, std::shared_ptr<UIColor>& out) {
    std::vector<double> rgba;
    if (Problem problem = readNumbers(fields, key, 4, 0, 1, "from 0 to 1", rgba)) return problem;
    if (!rgba.empty()) out = UIColor::colorWithRedGreenBlueAlpha(rgba[0], rgba[1], rgba[2], rgba[3]);
    return std::nullopt;
}

// The kind test is passed as a member function, so one check serves texts, booleans and arrays.
// Null passes as well, and callers then read the field without a further test, relying on what
// Value's accessors give for null.
Problem requireKind(const Value& fields, const char* key, bool (Value::*is)() const, const char* kind) {
    const Value& value = fields[key];
    if (value.isNull() || (value.*is)()) return std::nullopt;
    return "\"" + std::string(key) + "\" is not " + kind;
}

Problem readImageView(const Value& fields, UIImageView& view) {
    if (Problem problem = requireKind(fields, "image", &Value::isText, "a text")) return problem;
    if (fields["image"].isText()) view.setImage(UIImage::imageNamed(fields["image"].text()));
    return std::nullopt;
}

Problem readLabel(const Value& fields, UILabel& label) {
    if (Problem problem = requireKind(fields, "text", &Value::isText, "a text")) return problem;
    // Set even when the field is absent, unlike the colour, font and alignment below, which then
    // keep the label's defaults.
    label.setText(fields["text"].text());
    std::shared_ptr<UIColor> color;
    if (Problem problem = readColor(fields, "textColor", color)) return problem;
    if (color) label.setTextColor(color);
    const Value& size = fields["fontSize"];
    if (!size.isNull()) {
        // The lower bound is open and the upper one closed: 0 is refused, 0.5 and 1000 are
        // accepted.
        if (!isFiniteNumber(size) || size.doubleValue() <= 0 || size.doubleValue() > 1000)
            return std::string("\"fontSize\" is not a size from above 0 to 1000");
        label.setFont(UIFont::systemFontOfSize(size.doubleValue()));
    }
    const Value& alignment = fields["textAlignment"];
    if (!alignment.isNull()) {
        // The range is checked before the cast, so no number outside 0 to 2 becomes an
        // NSTextAlignment. A real such as 1.5 already fails the integer test.
        if (!alignment.isInteger() || alignment.longLongValue() < 0 || alignment.longLongValue() > 2)
            return std::string("\"textAlignment\" is not 0, 1 or 2");
        label.setTextAlignment(static_cast<NSTextAlignment>(alignment.longLongValue()));
    }
    return std::nullopt;
}

// One view and its subviews; where names the object in the reason.
std::shared_ptr<UIView> readView(const Value& fields, const std::string& where, std::string& why) {
    // Records the reason and gives the null that readView returns for failure, so each refusal
    // below is a single return.
    const auto refuse = [&](const std::string& problem) {
        why = where + ": " + problem;
        return nullptr;
    };
    if (!fields.isDictionary()) return refuse("not a view");
    const std::string& className = fields["$class"].text();
    std::shared_ptr<UIView> view;
    Problem problem;
    if (className == "UIView") {
        view = std::make_shared<UIView>();
    } else if (className == "UIImageView") {
        auto imageView = std::make_shared<UIImageView>();
        problem = readImageView(fields, *imageView);
        view = imageView;
    } else if (className == "UILabel") {
        auto label = std::make_shared<UILabel>();
        problem = readLabel(fields, *label);
        view = label;
    } else {
        // An unknown class fails the nib instead of becoming a plain UIView, so the caller hears
        // of it by name.
        return refuse("the class \"" + className + "\" is not a view class nibs hold");
    }
    // The image view and label readers leave their reason in problem, and it is reported here once
    // for both.
    if (problem) return refuse(*problem);

    std::vector<double> frame;
    if ((problem = readNumbers(fields, "frame", 4, -1e9, 1e9, "within 10^9 of 0", frame))) return refuse(*problem);
    if (!frame.empty()) {
        // The range check above lets negative numbers through because an origin may have them. So
        // -5, 0, 100, 50 is accepted, while 0, 0, -5, 50 is refused here.
        if (frame[2] < 0 || frame[3] < 0) return refuse("\"frame\" has a negative size");
        view->setFrame(CGRect{{frame[0], frame[1]}, {frame[2], frame[3]}});
    }
    std::shared_ptr<UIColor> background;
    if ((problem = readColor(fields, "backgroundColor", background))) return refuse(*problem);
    if (background) view->setBackgroundColor(background);
    const Value& mask = fields["autoresizingMask"];
    if (!mask.isNull()) {
        // 63 is the six lowest bits set, so a mask with any higher bit is refused before the cast
        // to unsigned.
        if (!mask.isInteger() || mask.longLongValue() < 0 || mask.longLongValue() > 63)
            return refuse("\"autoresizingMask\" is not a mask from 0 to 63");
        view->setAutoresizingMask(static_cast<unsigned>(mask.longLongValue()));
    }
    if ((problem = requireKind(fields, "hidden", &Value::isBool, "true or false"))) return refuse(*problem);
    view->setHidden(fields["hidden"].boolValue());

    if ((problem = requireKind(fields, "subviews", &Value::isArray, "an array"))) return refuse(*problem);
    std::size_t index = 0;
    for (const Value& item : fields["subviews"].arrayValue()) {
        // Places are counted from 1 and grow with the depth, as in: the nib "Main", top-level
        // object 1, subview 2, subview 1.
        std::shared_ptr<UIView> subview = readView(item, where + ", subview " + std::to_string(++index), why);
        // Returns null directly, not through refuse, which would overwrite the more exact reason
        // the inner call left in why.
        if (!subview) return nullptr;
        view->addSubview(subview);
    }
    return view;
}

}  // namespace

// All or nothing: one bad object drops the views already made and returns an empty vector with the
// reason in error. An archive whose array is empty also returns an empty vector, but leaves error
// as it was, so the caller can tell the two apart only by setting error beforehand.
std::vector<std::shared_ptr<UIView>> loadNibWithData(std::string_view bytes, std::string_view name,
                                                     std::string* error) {
    const std::string quoted = "the nib \"" + std::string(name) + "\"";
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::vector<std::shared_ptr<UIView>>();
    };
    std::string why;
    const std::optional<Value> root = NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(bytes, &why);
    if (!root) return fail(quoted + " is not a keyed archive: " + why);
    if (!root->isArray()) return fail(quoted + " holds no array of top-level objects");
    std::vector<std::shared_ptr<UIView>> views;
    // Each object either adds one view or ends the load, so the count of views plus one is the
    // place of the current object.
    for (const Value& item : root->arrayValue()) {
        std::shared_ptr<UIView> view =
            readView(item, quoted + ", top-level object " + std::to_string(views.size() + 1), why);
        if (!view) return fail(why);
        views.push_back(std::move(view));
    }
    return views;
}

std::vector<std::shared_ptr<UIView>> loadNibNamed(const NSBundle& bundle, std::string_view name, std::string* error) {
    const std::string path = bundle.pathForResourceOfType(name, "nib");
    std::string why;
    // Optional, so that an empty file stays distinct from one that could not be read: the empty
    // one goes on to loadNibWithData and is judged there as an archive.
    std::optional<Value::Bytes> bytes;
    if (path.empty()) why = "is not in the bundle";
    else if (!(bytes = dataWithContentsOfFile(path, &why))) why = "cannot be read: " + why;
    // A missing file and an unreadable one both end here with their reason in why, giving for
    // example: the nib "Main" is not in the bundle.
    if (!bytes) {
        if (error) *error = "the nib \"" + std::string(name) + "\" " + why;
        return {};
    }
    // The view refers to the buffer without copying it; bytes is a local that lives until the call
    // has returned.
    return loadNibWithData(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), name, error);
}

// Nibs: a bundle's keyed archive of views loads into those views, with their
// geometry, colours, images and texts; a nib that is missing or not of the
// form is refused whole, with the reason.
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINibLoading.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests describe views as Value trees, write them as keyed archives into a temporary main bundle
// and load them back by name. A dictionary stands for one view: "$class" picks its type,
// "subviews" nests further dictionaries, and the other keys set properties.
class NibTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSBundle::setMainBundlePath(folder.path());
        // Nib image views find their pictures by name, so a "logo" cached from another bundle must
        // not be left over.
        UIImage::clearNamedImageCache();
    }
    void TearDown() override {
        NSBundle::setMainBundlePath("");
        UIImage::clearNamedImageCache();
    }
    // Takes the name without its extension, the same form that load expects. Writing a name again
    // replaces the nib, which the table of refused nibs relies on when it reuses "Bad".
    void writeNib(const std::string& name, const Value& topLevel) {
        const auto bytes = NSKeyedArchiver::archivedDataWithRootObject(topLevel);
        ASSERT_TRUE(bytes.has_value());
        writeBytes(name + ".nib", *bytes);
    }
    // Writes the bytes untouched, so a test can also store something that is no archive.
    void writeBytes(const std::string& file, const std::string& bytes) {
        ASSERT_TRUE(writeDataToFile(std::string_view(bytes), folder.path() + "/" + file, false));
    }
    std::vector<std::shared_ptr<UIView>> load(const std::string& name, std::string* error = nullptr) {
        return loadNibNamed(*NSBundle::mainBundle(), name, error);
    }

    TemporaryFolder folder{"velora-uikit-nibs"};
};

// Builds the four numbers in the order a frame field expects. Nothing is checked here, so a
// negative width passes through to the loader, as the refusal table needs.
Value rect(double x, double y, double w, double h) { return Value::array({x, y, w, h}); }

TEST_F(NibTest, ALaunchScreenLoadsWithItsViewsTheirGeometryColoursImageAndText) {
    // The logo is 6 x 3 points while its view's frame is 60 x 30, so the size check below can tell
    // the image's own size from the frame's.
    const auto png = UIImagePNGRepresentation(UIImage::imageWithColor(UIColor::whiteColor(), {6, 3}));
    ASSERT_TRUE(png && writeDataToFile(*png, folder.path() + "/logo.png", false));
    // The mask 18 is 2 + 16, flexible width and flexible height. Colours are red, green, blue and
    // alpha from 0 to 1, and text alignment 1 is centred.
    writeNib("Launch",
             Value::array({
                 Value::dict(
                     {{"$class", "UIView"},
                      {"frame", rect(0, 0, 320, 568)},
                      {"backgroundColor", Value::array({0.0, 0.5, 1.0, 1.0})},
                      {"autoresizingMask", 18},
                      {"subviews",
                       Value::array({
                           Value::dict({{"$class", "UIImageView"}, {"frame", rect(10, 20, 60, 30)}, {"image", "logo"}}),
                           Value::dict({{"$class", "UILabel"},
                                        {"frame", rect(0, 500, 320, 20)},
                                        {"text", "Loading"},
                                        {"textColor", Value::array({1, 1, 1, 1})},
                                        {"fontSize", 13.5},
                                        {"textAlignment", 1}}),
                       })}}),
                 Value::dict({{"$class", "UIView"}, {"hidden", true}}),
             }));
    std::string error;
    const auto views = load("Launch", &error);
    // Fatal, because views[0] and views[1] are read below; a refused nib returns no views, and the
    // message then prints the loader's reason.
    ASSERT_EQ(views.size(), 2u) << error;
    const UIView& root = *views[0];
    EXPECT_EQ(root.frame(), (CGRect{{0, 0}, {320, 568}}));
    ASSERT_TRUE(root.backgroundColor());
    // The two colours are separate objects, so their descriptions are compared rather than their
    // pointers.
    EXPECT_EQ(root.backgroundColor()->description(), UIColor::colorWithRedGreenBlueAlpha(0, 0.5, 1, 1)->description());
    EXPECT_EQ(root.autoresizingMask(), 18u);
    EXPECT_FALSE(root.isHidden());
    ASSERT_EQ(root.subviews().size(), 2u);

    // The cast gives null unless the loader made the class that "$class" names. Subviews keep the
    // order of the archive, image view first.
    auto image = std::dynamic_pointer_cast<UIImageView>(root.subviews()[0]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frame(), (CGRect{{10, 20}, {60, 30}}));
    ASSERT_TRUE(image->image());
    EXPECT_EQ(image->image()->size(), (CGSize{6, 3}));

    auto label = std::dynamic_pointer_cast<UILabel>(root.subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Loading");
    EXPECT_EQ(label->font()->pointSize(), 13.5);
    EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
    EXPECT_EQ(label->textColor()->description(), UIColor::whiteColor()->description());
    EXPECT_EQ(label->superview().get(), &root);

    // This dictionary has just a class and "hidden", so the rest shows the defaults: a zero frame
    // and no subviews.
    EXPECT_TRUE(views[1]->isHidden());
    EXPECT_EQ(views[1]->frame(), CGRectZero);
    EXPECT_TRUE(views[1]->subviews().empty());
}

// A name that finds no image is not an error of form: the view still loads, without a picture. An
// "image" that is not text, on the other hand, refuses the whole nib, as the table of refusals
// shows.
TEST_F(NibTest, AnImageTheBundleLacksLeavesTheImageViewEmpty) {
    writeNib("Launch", Value::array({Value::dict({{"$class", "UIImageView"}, {"image", "missing"}})}));
    const auto views = load("Launch");
    ASSERT_EQ(views.size(), 1u);
    auto image = std::dynamic_pointer_cast<UIImageView>(views[0]);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->image());
}

// Each nib is refused whole: no views, and a reason naming the nib, the
// object and the field.
TEST_F(NibTest, ANibNotOfTheFormIsRefusedWithTheReason) {
    // Fills in "$class" when a case leaves it out, so that a row spells out just the field it
    // breaks; view({}) is a valid plain view.
    const auto view = [](std::initializer_list<std::pair<std::string, Value>> fields) {
        Value v = Value::dict(fields);
        if (!v.containsKey("$class")) v.setObjectForKey("UIView", "$class");
        return v;
    };
    struct Case {
        Value root;
        // A part of the expected message, not all of it. Objects and subviews are counted from 1,
        // so a fault in the second subview of the first object reads "top-level object 1, subview
        // 2". Limits are tried just outside the range: mask 64 against a highest value of 63,
        // alignment 3 against 2, font size 0 against "above 0".
        const char* reason;
    } const cases[] = {
        {Value::dict({{"$class", "UIView"}}), "the nib \"Bad\" holds no array of top-level objects"},
        {Value::array({42}), "the nib \"Bad\", top-level object 1: not a view"},
        {Value::array({view({}), view({{"$class", "UIButton"}})}),
         "the nib \"Bad\", top-level object 2: the class \"UIButton\" is not a view class nibs hold"},
        {Value::array({view({{"$class", 7}})}),
         "the nib \"Bad\", top-level object 1: the class \"\" is not a view class nibs hold"},
        {Value::array({view({{"frame", Value::array({0, 0, 10})}})}),
         "top-level object 1: \"frame\" is not 4 numbers within 10^9 of 0"},
        {Value::array({view({{"frame", Value::array({0, 0, "10", 10})}})}), "\"frame\" is not 4 numbers"},
        {Value::array({view({{"frame", Value::array({0, 0, 1e300, 10})}})}), "\"frame\" is not 4 numbers"},
        {Value::array({view({{"frame", rect(0, 0, -1, 10)}})}), "\"frame\" has a negative size"},
        {Value::array({view({{"backgroundColor", Value::array({0, 0, 1.5, 1})}})}),
         "\"backgroundColor\" is not 4 numbers from 0 to 1"},
        {Value::array({view({{"autoresizingMask", 64}})}), "\"autoresizingMask\" is not a mask from 0 to 63"},
        {Value::array({view({{"hidden", "yes"}})}), "\"hidden\" is not true or false"},
        {Value::array({view({{"subviews", view({})}})}), "\"subviews\" is not an array"},
        {Value::array(
             {view({{"subviews", Value::array({view({}), view({{"$class", "UIImageView"}, {"image", 3}})})}})}),
         "the nib \"Bad\", top-level object 1, subview 2: \"image\" is not a text"},
        {Value::array({view({{"$class", "UILabel"}, {"text", Value::array()}})}), "\"text\" is not a text"},
        {Value::array({view({{"$class", "UILabel"}, {"fontSize", 0}})}),
         "\"fontSize\" is not a size from above 0 to 1000"},
        {Value::array({view({{"$class", "UILabel"}, {"textAlignment", 3}})}), "\"textAlignment\" is not 0, 1 or 2"},
        {Value::array({view({{"$class", "UILabel"}, {"textColor", "white"}})}), "\"textColor\" is not 4 numbers"},
    };
    for (const Case& c : cases) {
        writeNib("Bad", c.root);
        // A fresh string for each row, so a reason left from the row before can't satisfy this
        // one.
        std::string error;
        // Holds even where an earlier object was good: the row with a UIButton has a valid first
        // view, and still nothing is returned.
        EXPECT_TRUE(load("Bad", &error).empty()) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(NibTest, AMissingOrUnreadableNibIsRefusedWithTheReason) {
    std::string error;
    EXPECT_TRUE(load("Absent", &error).empty());
    // The whole text is compared, and the string is reused by the loads that follow, so a new
    // reason has to replace the old one and not be added to it.
    EXPECT_EQ(error, "the nib \"Absent\" is not in the bundle");

    writeBytes("Garbage.nib", "not a nib at all");
    EXPECT_TRUE(load("Garbage", &error).empty());
    // rfind with position 0 matches at the very start or not at all, so this tests the prefix. The
    // parser's own wording after the colon is left open.
    EXPECT_EQ(error.rfind("the nib \"Garbage\" is not a keyed archive: ", 0), 0u) << error;

    // A property list that is no keyed archive.
    const auto plist = NSPropertyListSerialization::dataWithPropertyList(Value::array({Value::dict()}));
    // This file parses as a property list and fails at the next step, the check that it is a keyed
    // archive.
    ASSERT_TRUE(plist);
    ASSERT_TRUE(writeDataToFile(*plist, folder.path() + "/Plain.nib", false));
    EXPECT_TRUE(load("Plain", &error).empty());
    EXPECT_EQ(error, "the nib \"Plain\" is not a keyed archive: not a keyed archive");

    // A folder of that name cannot be read as a file.
    ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPathWithIntermediateDirectories(
        folder.path() + "/Folder.nib", true));
    // The entry exists, so the reason is a failed read and not "not in the bundle".
    EXPECT_TRUE(load("Folder", &error).empty());
    EXPECT_EQ(error.rfind("the nib \"Folder\" cannot be read: ", 0), 0u) << error;

    // An empty nib holds no views and is no error.
    writeNib("Empty", Value::array());
    // The reason from the folder case is still in the string; clearing it lets the last check show
    // that this load reported nothing. The returned list is empty for a refused nib and for an
    // empty one alike, so the error text is what tells them apart.
    error.clear();
    EXPECT_TRUE(load("Empty", &error).empty());
    EXPECT_EQ(error, "");
}

}  // namespace

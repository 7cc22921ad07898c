// Data set files: what is written reads back, and every kind of damage or
// overreach is refused with a sentence before anything large is spent.
#include "platform/ar/DataSet.h"
#include "platform/ar/ObjectTracker.h"
#include "platform/ar/ArLog.h"
#include "platform/ar/TargetPicture.h"
#include "tests/platform/ar/ArTestSupport.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace {

// Each test gets a fresh temporary folder and a fresh log. The sink set in SetUp captures this
// fixture, so TearDown has to put an empty one back before the members die, or a later log line
// would be pushed into a destroyed vector. Tests that call the file functions directly look at the
// returned error sentence, while the tracker test also counts the logged lines.
class DataSetFileTest : public testing::Test {
protected:
    void SetUp() override {
        ar::setLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override { ar::setLogSink({}); }

    // Binary mode keeps the bytes exactly as given, which the PNG signature with its line-end
    // bytes depends on. The stream is a temporary, so the file is flushed and closed at the end of
    // the statement and can be read right after.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, because the iterator of a failed
    // stream is at its end at once.
    std::string read(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TemporaryFolder folder_{"velora-ar"};
    std::vector<std::string> log_;
};

// The seeds 5 and 6 give the targets target5 and target6. The second list names the seeds that are
// written without extended tracking, here only 6.
TEST_F(DataSetFileTest, WhatIsWrittenReadsBack) {
    const std::string path = ar_test::writeSeedDataSet(folder_.path(), "two.dataset", {5, 6}, {6});
    ASSERT_FALSE(path.empty());
    // The whole text is compared, so this pins the format: a header with its version, then for
    // each target its name, width, extended tracking word and picture file. The width must come
    // out as the short 0.2 and not as the longer decimal value the nearest float really has.
    EXPECT_EQ(read("two.dataset"), "velora-ar-dataset 1\n"
                                   "target target5 0.2 yes target5.png\n"
                                   "target target6 0.2 no target6.png\n");
    std::vector<ar::DataSetTarget> targets;
    std::string error;
    ASSERT_TRUE(ar::readDataSetFile(path, targets, error)) << error;
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].name, "target5");
    EXPECT_FLOAT_EQ(targets[0].width, 0.2f);
    EXPECT_TRUE(targets[0].extendedTrackingAllowed);
    EXPECT_FALSE(targets[1].extendedTrackingAllowed);
    // PNG is lossless: the pictures come back pixel for pixel.
    EXPECT_EQ(targets[0].picture.bgra, ar::makeTargetPicture(5).bgra);
    EXPECT_EQ(targets[1].picture.bgra, ar::makeTargetPicture(6).bgra);
}

// The seed data set is written only to put target5.png in the folder. The commented file then
// refers to that picture under another target name, so name and picture file need not match, and a
// line of nothing but spaces counts as blank.
TEST_F(DataSetFileTest, CommentsAndBlankLinesAreSkipped) {
    ASSERT_FALSE(ar_test::writeSeedDataSet(folder_.path(), "one.dataset", {5}).empty());
    write("commented.dataset", "velora-ar-dataset 1\n\n# the poster\n   \ntarget poster 0.5 no target5.png\n");
    std::vector<ar::DataSetTarget> targets;
    std::string error;
    ASSERT_TRUE(ar::readDataSetFile(folder_ / "commented.dataset", targets, error)) << error;
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].name, "poster");
    EXPECT_FLOAT_EQ(targets[0].width, 0.5f);
}

// One bad file and the refusal expected for it. The name becomes the end of the test's name, so it
// has to be unique and made of letters and digits.
struct DamagedCase {
    const char* name;
    std::string text;
    const char* said;  // a part of the error sentence
};

// Builds just enough of a PNG to announce a size: the signature, the header chunk and then zeros
// in place of picture data. The reader can thus be shown an enormous picture by a file of about a
// hundred bytes.
std::string pngHeaderOfSize(uint32_t width, uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // The length is passed because the literal starts with zero bytes and would otherwise end up
    // as an empty string. The chunk length 13 covers two sizes of 4 bytes and the 5 bytes that
    // follow them.
    bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
    // PNG stores its numbers with the highest byte first: 100000 is 0x000186a0 and is appended as
    // 00 01 86 a0.
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char((value >> shift) & 0xff);
    bytes += std::string("\x08\x02\0\0\0", 5) + std::string(4, '\0') + std::string(64, '\0');
    return bytes;
}

class DamagedDataSetTest : public DataSetFileTest, public testing::WithParamInterface<DamagedCase> {};

// The good data set and all four odd pictures are written for each case, so a case that names
// target5.png fails for its own damage and not because the picture is absent.
TEST_P(DamagedDataSetTest, IsRefusedWithASentence) {
    ASSERT_FALSE(ar_test::writeSeedDataSet(folder_.path(), "good.dataset", {5}).empty());
    write("huge.png", pngHeaderOfSize(100000, 100000));
    write("tiny.png", pngHeaderOfSize(0, 10));
    write("damaged.png", pngHeaderOfSize(64, 64));
    write("text.png", "just some text, not a picture at all, long enough to have a header");
    write("subject.dataset", GetParam().text);
    // The list starts with one element on purpose: finding it empty afterwards proves that a
    // refused read clears what the caller passed in.
    std::vector<ar::DataSetTarget> targets(1);
    std::string error;
    EXPECT_FALSE(ar::readDataSetFile(folder_ / "subject.dataset", targets, error));
    EXPECT_TRUE(targets.empty());
    // Only a part of the sentence is compared, so its wording can change around that part. The
    // case still has to be refused for the expected reason and not for some other one.
    EXPECT_NE(error.find(GetParam().said), std::string::npos) << error;
}

// Cases that should get past the header check start with this line; Empty and OtherHeader do
// without it.
const std::string kHeader = "velora-ar-dataset 1\n";

// Apart from the missing or wrong headers, a case departs from a readable file in one respect, so
// its sentence can be tied to one check. The whole width word has to be a plain number: 1x has a
// good start only, and +1 is refused although strtod would take it. The huge picture would need 40
// GB at four bytes a pixel, so its size has to be judged from the header. LargeFile is a single
// comment of 70000 signs, harmless in content, and is refused for its size alone.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDataSetTest,
    testing::Values(
        DamagedCase{"Empty", "", "not a data set file"},
        DamagedCase{"OtherHeader", "velora-ar-dataset 2\ntarget a 1 yes target5.png\n", "not a data set file"},
        DamagedCase{"NoTargets", kHeader + "# nothing\n", "names no target"},
        DamagedCase{"UnknownEntry", kHeader + "marker a 1 yes target5.png\n", "unknown entry marker"},
        DamagedCase{"MissingWords", kHeader + "target a 1 yes\n", "needs a name"},
        DamagedCase{"ExtraWords", kHeader + "target a 1 yes target5.png more\n", "needs a name"},
        DamagedCase{"ZeroWidth", kHeader + "target a 0 yes target5.png\n", "no positive width"},
        DamagedCase{"NegativeWidth", kHeader + "target a -1 yes target5.png\n", "no positive width"},
        DamagedCase{"NotANumber", kHeader + "target a nan yes target5.png\n", "no positive width"},
        DamagedCase{"InfiniteWidth", kHeader + "target a inf yes target5.png\n", "no positive width"},
        DamagedCase{"TrailingLetters", kHeader + "target a 1x yes target5.png\n", "no positive width"},
        DamagedCase{"SignedWidth", kHeader + "target a +1 yes target5.png\n", "no positive width"},
        DamagedCase{"CommaDecimal", kHeader + "target a 0,2 yes target5.png\n", "no positive width"},
        DamagedCase{"MaybeExtended", kHeader + "target a 1 maybe target5.png\n", "yes or no"},
        DamagedCase{"LongName", kHeader + "target " + std::string(65, 'n') + " 1 yes target5.png\n", "longer than"},
        DamagedCase{"TwiceNamed", kHeader + "target a 1 yes target5.png\ntarget a 2 no target5.png\n", "named twice"},
        DamagedCase{"PictureInAFolder", kHeader + "target a 1 yes sub/target5.png\n", "beside the data set"},
        DamagedCase{"PictureAbove", kHeader + "target a 1 yes ..\n", "beside the data set"},
        DamagedCase{"AbsolutePicture", kHeader + "target a 1 yes /etc/passwd\n", "beside the data set"},
        DamagedCase{"MissingPicture", kHeader + "target a 1 yes absent.png\n", "cannot open"},
        DamagedCase{"HugePicture", kHeader + "target a 1 yes huge.png\n", "100000 x 100000"},
        DamagedCase{"EmptySide", kHeader + "target a 1 yes tiny.png\n", "0 x 10"},
        DamagedCase{"DamagedPicture", kHeader + "target a 1 yes damaged.png\n", "damaged"},
        DamagedCase{"NotAPicture", kHeader + "target a 1 yes text.png\n", "not a PNG"},
        DamagedCase{"ManyTargets",
                    [] {
                        std::string text = kHeader;
                        // The names t0 to t32 make 33 targets, one past the limit. They differ so
                        // that the check for repeated names does not answer first; sharing one
                        // picture file is no obstacle.
                        for (int i = 0; i < 33; ++i) text += "target t" + std::to_string(i) + " 1 yes target5.png\n";
                        return text;
                    }(),
                    "more than 32 targets"},
        DamagedCase{"LargeFile", kHeader + std::string(70000, '#') + "\n", "larger than"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// The target is wrong in one way at a time: each step mends the previous fault before it brings in
// the next, so every refusal belongs to the value just set.
TEST_F(DataSetFileTest, WritingRefusesTargetsItCouldNotReadBack) {
    ar::DataSetTarget target;
    // The words of a line are parted by spaces, so this name would read back as two words and
    // leave the line with one too many.
    target.name = "two words";
    target.width = 1;
    target.pictureFile = "a.png";
    target.picture = ar::makeTargetPicture(1, 64, 48);
    std::string error;
    EXPECT_FALSE(ar::writeDataSetFile(folder_ / "bad.dataset", {target}, error));
    EXPECT_FALSE(error.empty());
    target.name = "fine";
    target.pictureFile = "../a.png";
    EXPECT_FALSE(ar::writeDataSetFile(folder_ / "bad.dataset", {target}, error));
    target.pictureFile = "a.png";
    // NaN needs its own place in the list because it compares false with everything: a plain test
    // for width <= 0 would let it through, and so would one for infinity.
    for (float width : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        target.width = width;
        EXPECT_FALSE(ar::writeDataSetFile(folder_ / "bad.dataset", {target}, error)) << width;
    }
    target.width = 1;
    target.picture = ar::Image();
    EXPECT_FALSE(ar::writeDataSetFile(folder_ / "bad.dataset", {target}, error));
    // All seven attempts used this path, so one look at the end shows that none of them left a
    // file behind.
    EXPECT_FALSE(std::ifstream(folder_ / "bad.dataset").good());
}

TEST_F(DataSetFileTest, TheTrackerRefusesAPictureWithoutFeaturesAndKeepsWhatItHolds) {
    ar::ObjectTracker tracker;
    ar::DataSet* good = tracker.loadDataSet(ar_test::writeSeedDataSet(folder_.path(), "good.dataset", {5}));
    ASSERT_NE(good, nullptr);
    ar::DataSetTarget flat;
    flat.name = "flat";
    flat.width = 1;
    flat.pictureFile = "flat.png";
    flat.picture.width = 64;
    flat.picture.height = 64;
    // One even grey in all 16384 bytes has no corners to find. The data set is well formed and
    // gets written, so the refusal below comes from the tracker and not from the file format.
    flat.picture.bgra.assign(64 * 64 * 4, 128);
    std::string error;
    ASSERT_TRUE(ar::writeDataSetFile(folder_ / "flat.dataset", {flat}, error)) << error;
    // Emptied here so that the counts below belong to the two failing loads alone.
    log_.clear();
    EXPECT_EQ(tracker.loadDataSet(folder_ / "flat.dataset", &error), nullptr);
    EXPECT_NE(error.find("too few features"), std::string::npos) << error;
    ASSERT_EQ(log_.size(), 1u);
    // A failed load leaves the tracker's list as it was, with the earlier data set still in it.
    EXPECT_EQ(tracker.dataSets(), std::vector<ar::DataSet*>{good});
    // The error argument may be left out; the failure is then still logged, which brings the count
    // to two.
    EXPECT_EQ(tracker.loadDataSet(folder_ / "absent.dataset"), nullptr);
    EXPECT_EQ(log_.size(), 2u);
}

TEST_F(DataSetFileTest, TheTrackerHoldsItsDataSetsAndNoOthers) {
    ar::ObjectTracker tracker, other;
    const std::string path = ar_test::writeSeedDataSet(folder_.path(), "two.dataset", {5, 6});
    ar::DataSet* first = tracker.loadDataSet(path);
    // Loading the same path again gives a second data set with trackables of its own, not the
    // first one handed out twice.
    ar::DataSet* second = tracker.loadDataSet(path);
    ar::DataSet* foreign = other.loadDataSet(path);
    ASSERT_TRUE(first && second && foreign);
    // Trackable ids are unique across the tracker's data sets.
    EXPECT_EQ(first->trackables()[0]->id() + 2, second->trackables()[0]->id());
    EXPECT_EQ(first->trackables()[1]->dataSet(), first);
    // The seed pictures are 480 by 360 pixels, and 360 / 480 is 0.75.
    EXPECT_NEAR(first->trackables()[0]->heightOverWidth(), 0.75f, 1e-6);
    // A data set can be switched or destroyed only through the tracker that loaded it. Foreign and
    // null pointers are answered with false and change nothing in the lists checked below.
    EXPECT_FALSE(tracker.activateDataSet(foreign));
    EXPECT_FALSE(tracker.activateDataSet(nullptr));
    EXPECT_FALSE(tracker.destroyDataSet(foreign));
    EXPECT_TRUE(tracker.activateDataSet(second));
    EXPECT_EQ(tracker.activeDataSets(), std::vector<ar::DataSet*>{second});
    EXPECT_EQ(tracker.dataSets(), (std::vector<ar::DataSet*>{first, second}));
    // The second data set is still active here. Destroying it takes it off the active list as
    // well, so no deactivation is needed first, and the pointer must not be used afterwards.
    EXPECT_TRUE(tracker.destroyDataSet(second));
    EXPECT_TRUE(tracker.activeDataSets().empty());
    EXPECT_TRUE(tracker.destroyDataSet(first));
    EXPECT_TRUE(tracker.dataSets().empty());
}

}

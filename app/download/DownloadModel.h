// DownloadModel: one download item, a video or the AR resource pack: ten
// texts, each possibly absent, archived under their own names. Items are
// shared and compared by identity; the manager and the screens match them
// by `videocode` ("ARRESOURCE" for the AR pack).
#pragma once

#include "platform/foundation/KeyedArchive.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

inline constexpr const char* kARResourceVideoCode = "ARRESOURCE";

class DownloadModel final : public NSCoding {
public:
    enum Field {
        videoName_,
        videoUrl_,
        videoimg_,
        videocode_,
        total_,
        speed_,
        current_,
        progress_,
        startTime_,
        wwanDown_
    };
    static constexpr int kFieldCount = 10;
    // The archive keys, in the order they are written.
    static constexpr std::array<const char*, kFieldCount> kKeys = {"videoName", "videoUrl", "videoimg", "videocode",
                                                                   "total",     "speed",    "current",  "progress",
                                                                   "startTime", "wwanDown"};

    // Absent fields read as the empty text; has() tells them apart.
    std::string videoName() const { return get(videoName_); }
    std::string videoUrl() const { return get(videoUrl_); }
    std::string videoimg() const { return get(videoimg_); }
    std::string videocode() const { return get(videocode_); }
    std::string total() const { return get(total_); }
    std::string speed() const { return get(speed_); }
    std::string current() const { return get(current_); }
    std::string progress() const { return get(progress_); }
    std::string startTime() const { return get(startTime_); }
    std::string wwanDown() const { return get(wwanDown_); }
    void setVideoName(std::optional<std::string> v) { fields_[videoName_] = std::move(v); }
    void setVideoUrl(std::optional<std::string> v) { fields_[videoUrl_] = std::move(v); }
    void setVideoimg(std::optional<std::string> v) { fields_[videoimg_] = std::move(v); }
    void setVideocode(std::optional<std::string> v) { fields_[videocode_] = std::move(v); }
    void setTotal(std::optional<std::string> v) { fields_[total_] = std::move(v); }
    void setSpeed(std::optional<std::string> v) { fields_[speed_] = std::move(v); }
    void setCurrent(std::optional<std::string> v) { fields_[current_] = std::move(v); }
    void setProgress(std::optional<std::string> v) { fields_[progress_] = std::move(v); }
    void setStartTime(std::optional<std::string> v) { fields_[startTime_] = std::move(v); }
    void setWwanDown(std::optional<std::string> v) { fields_[wwanDown_] = std::move(v); }

    bool has(Field field) const { return fields_[field].has_value(); }
    const std::optional<std::string>& field(Field field) const { return fields_[field]; }

    // A new item with copies of the ten fields.
    std::shared_ptr<DownloadModel> copy() const { return std::make_shared<DownloadModel>(*this); }
    // The fields present, by archive key (what a notification carries).
    Value fieldDictionary() const;

    std::string classForCoder() const override { return "DownloadModel"; }
    void encodeWithCoder(NSCoder& coder) const override;
    bool initWithCoder(const NSCoder& coder) override;

private:
    std::string get(Field field) const { return fields_[field].value_or(std::string()); }
    std::array<std::optional<std::string>, kFieldCount> fields_;
};

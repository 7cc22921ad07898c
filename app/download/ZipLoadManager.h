// ZipLoadManager: the shared holder of the Documents folder, where the
// application keeps its list files ("recommend.plist", "titles.plist",
// "chanel.plist"), with "downLoad" made inside it.
#pragma once

#include "app/download/DownloadManager.h"
#include "platform/net/HTTPOperationQueue.h"
#include "platform/uikit/UIButton.h"

#include <memory>
#include <string>

class ZipLoadManager {
public:
    static std::shared_ptr<ZipLoadManager> getInstance();
    void initZipPath();

    // The Documents folder (of the sandbox in use).
    std::string zipPath() const;
    // From the archive "download", at creation.
    const DownloadManager::DownDic& tagDic() const { return tagDic_; }
    int tag() const { return tag_; }

private:
    HTTPOperationQueue queue_;
    DownloadManager::DownDic tagDic_;
    int tag_ = 0;
};

// A floating button that fetches the AR picture pack into
// Documents/DownVRImgZip.app ("gs6.zip"), unzips it there and saves the
// "jpg" pictures at the top of that folder to the photo album. The pack is
// fetched while the zip is missing (a folder left by a failed attempt does
// not count, and a zip that does not open is removed), and "已保存到相册"
// shows only when every picture was saved.
class DownLoadVRButton : public UIButton {
public:
    static std::shared_ptr<DownLoadVRButton> initWithFrame(CGRect frame);
    explicit DownLoadVRButton(CGRect frame) : UIButton(frame) {}

    void downloadVR();
    static bool isFileExistAtPath(const std::string& path);
    static bool OpenZipUnzipto(const std::string& zipPath, const std::string& folder) {
        return DownloadManager::OpenZipUnzipto(zipPath, folder);
    }
    // Documents/DownVRImgZip.app/<name>.
    static std::string packFilePath(const std::string& fileName);

private:
    void initMyView();
    void unzipAndSave(const std::string& zip);
};

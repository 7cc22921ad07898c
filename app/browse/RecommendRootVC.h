// RecommendRootVC: the first tab. A one-column list of recommended items,
// paged from the service's "Recommend" action and cached in
// "recommend.plist" (the last page 1), which fills the list when the
// service cannot be reached. A tap opens the item by its kind. Each time it
// appears it presents the first-run guide while the "guide" archive is
// missing.
//
// Load-more asks for page held / pagesize + 1, so after a partial page it
// asks for the same page again; the items already shown are not shown twice.
#pragma once

#include "app/media/screens/VideoViewDelegate.h"
#include "app/frame/TabRootViewController.h"
#include "platform/uikit/UICollectionView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RecommendModel;
class UICollectionViewFlowLayout;

class RecommendRootVC : public TabRootViewController,
                        public UICollectionViewDataSource,
                        public UICollectionViewDelegate,
                        public VideoViewDelegate {
public:
    RecommendRootVC() : TabRootViewController("remommend", 17) {}
    ~RecommendRootVC() override;

    // The page load-more asks for: held / pagesize + 1 (integer division,
    // the quotient 0 when pagesize is 0).
    static long loadMorePage(std::size_t held, std::int32_t pagesize);

    std::int32_t pagesize() const { return pagesize_; }
    const std::string& fileName() const { return fileName_; }
    const std::shared_ptr<UICollectionView>& collection_view() const { return collection_view_; }
    const std::shared_ptr<UICollectionViewFlowLayout>& collection_layout() const { return collection_layout_; }
    std::vector<std::shared_ptr<RecommendModel>>& arrayList() { return arrayList_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void refreshData();
    void loadMoreData();
    void touchEvent(const std::shared_ptr<UIButton>& sender);
    void hasZanRefresh() override { refreshData(); }
    void searchEvent();

    long collectionViewNumberOfItemsInSection(UICollectionView& collectionView, long section) override;
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                                                               const NSIndexPath& indexPath) override;
    void collectionViewWillDisplayCellForItemAtIndexPath(UICollectionView& collectionView,
                                                         const std::shared_ptr<UICollectionViewCell>& cell,
                                                         const NSIndexPath& indexPath) override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;

private:
    void fillFromList(const Value& items);
    void appendUnseen(const Value& items);

    std::int32_t pagesize_ = 50;
    std::string fileName_;
    std::shared_ptr<UICollectionView> collection_view_;
    std::shared_ptr<UICollectionViewFlowLayout> collection_layout_;
    std::vector<std::shared_ptr<RecommendModel>> arrayList_;
};

// UICollectionViewCell: one item of a collection view: a content view for
// the item's own views, optional background views, the selection and
// highlight states, and the reuse identifier it was registered under.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class UICollectionViewCell : public UIView {
public:
    UICollectionViewCell();
    explicit UICollectionViewCell(CGRect frame);
    ~UICollectionViewCell() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The collection view calls it when the cell is taken out of its queue.
    virtual void prepareForReuse() {}

    const std::shared_ptr<UIView>& contentView() const { return contentView_; }
    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    // Shown over the background while selected or highlighted.
    const std::shared_ptr<UIView>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<UIView> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    void layoutSubviews() override;
    std::string description() const override;

private:
    friend class UICollectionView;
    void build();
    void refreshBackgrounds();

    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UIView> backgroundView_;
    std::shared_ptr<UIView> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

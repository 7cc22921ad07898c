// UISegmentedControl: a row of equally wide titled segments with at most
// one selected, drawn in the tint colour (the selected segment filled, its
// title white). A tap that ends inside a segment other than the selected
// one selects it and sends value-changed; setting the index by code sends
// nothing, as on the device.
#pragma once

#include "platform/uikit/UIControl.h"

#include <memory>
#include <string>
#include <vector>

class UILabel;

inline constexpr long UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
public:
    explicit UISegmentedControl(std::vector<std::string> items);

    long numberOfSegments() const { return static_cast<long>(segments_.size()); }
    std::string titleForSegmentAtIndex(long index) const;
    long selectedSegmentIndex() const { return selected_; }
    // Out of range: no segment.
    void setSelectedSegmentIndex(long index);
    // The segment under a point of the control's own; -1 outside.
    long segmentAtPoint(CGPoint point) const;

    void layoutSubviews() override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

private:
    void restyle();

    std::vector<std::shared_ptr<UILabel>> segments_;
    long selected_ = UISegmentedControlNoSegment;
};

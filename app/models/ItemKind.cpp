/*
 * Maps the infotype text of a list item to a kind, and the kind to what the lists show and open.
 * Callers convert once with itemKindOf and pass the result to the other functions.
 */
#include "app/models/ItemKind.h"

#include "platform/foundation/NSString.h"

long infotypeValue(std::string_view infotype) { return static_cast<long>(NSString::integerValue(infotype)); }

ItemKind itemKindOf(std::string_view infotype) {
    // For example "3" gives PictureText, while "12" gives Other, which then has no badge and no
    // panel but still opens VideoViewController.
    switch (infotypeValue(infotype)) {
    case 0: return ItemKind::InlineVideo;
    case 1: return ItemKind::VRVideo;
    case 2: return ItemKind::WebPage;
    case 3: return ItemKind::PictureText;
    default: return ItemKind::Other;
    }
}

const char* badgeImageNameForKind(ItemKind kind) {
    switch (kind) {
    case ItemKind::InlineVideo: return "img_badge_video";
    case ItemKind::VRVideo: return "img_badge_vr";
    case ItemKind::WebPage: return "img_badge_h5";
    case ItemKind::PictureText: return "img_badge_text";
    case ItemKind::Other: break;
    }
    return "";
}

bool showsMoreButtonForKind(ItemKind kind) { return kind == ItemKind::VRVideo; }

const char* detailScreenNameForKind(ItemKind kind) {
    switch (kind) {
    case ItemKind::InlineVideo: return "DWContentPlayerViewController";
    case ItemKind::WebPage: return "interViewController";
    case ItemKind::PictureText: return "DWContentAndPicViewController";
    // Both kinds leave the switch for the shared return below, so the unknown kind also gets a
    // usable screen name.
    case ItemKind::VRVideo:
    case ItemKind::Other: break;
    }
    return "VideoViewController";
}

// The kind of a list item (`infotype`) and the one rule every list screen
// follows with it: the badge its cell shows, whether the cell offers the
// "more" panel, and which detail screen a tap opens.
//
//   kind 0  inline video   "img_badge_video"  no panel  DWContentPlayerViewController
//   kind 1  VR video       "img_badge_vr"     panel     VideoViewController
//   kind 2  web page       "img_badge_h5"     no panel  interViewController
//   kind 3  picture+text   "img_badge_text"   no panel  DWContentAndPicViewController
//   other   (as VR video)  no badge           no panel  VideoViewController
#pragma once

#include <string_view>

enum class ItemKind { InlineVideo, VRVideo, WebPage, PictureText, Other };

// `infotype` read as an integer: a number or a numeric text; a missing or
// non-numeric value counts as 0.
long infotypeValue(std::string_view infotype);
ItemKind itemKindOf(std::string_view infotype);

// The badge image's name; empty for a kind without badge (the image is
// cleared).
const char* badgeImageNameForKind(ItemKind kind);
// The "more" panel's button shows only for VR videos.
bool showsMoreButtonForKind(ItemKind kind);
// The class name of the screen a tap opens.
const char* detailScreenNameForKind(ItemKind kind);

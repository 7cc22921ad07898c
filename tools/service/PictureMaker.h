// Pictures drawn by the service itself: every "images/<name>.jpg" of the
// fixtures, and the pictures of the AR pack, are made from their name, so
// the repository carries no image files and the same name always gives the
// same picture.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velora::service
{

// Lowercase letters, digits and "-", 1 to 64 of them: nothing else can
// reach the picture code or a name inside the AR pack.
bool isPictureName(std::string_view name);

// A JPEG of the named picture. Names beginning "artist-" or "avatar-" are
// square, "adv-" a portrait screen, others (and every "-cover") 16:9.
// Nothing when the name is unusable or the encoder fails.
std::optional<std::string> makePicture(std::string_view name);

} // namespace velora::service

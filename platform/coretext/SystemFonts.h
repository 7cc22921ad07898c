// What the device says about an installed font family: the file that holds
// it in a style and how that face names itself. A family is matched as a
// mandatory attribute: a family the machine does not have answers nothing,
// rather than a substitute.
#pragma once

#include <string>

struct SystemFontDescription {
    std::string fontName;    // the face's unique name
    std::string familyName;  // as the matched face names its family
    std::string styleName;
    std::string path;  // empty when nothing matched
    bool bold = false;
    bool italic = false;
};

// The installed face nearest to (family, bold, italic); an empty path when
// no installed family has that name.
SystemFontDescription MatchSystemFontFamily(const std::string& family, bool bold, bool italic);

// The family a device family name stands for on this machine (itself when
// the machine has no mapping for it).
std::string LocalFamilyForDeviceFamily(const std::string& family);

// Frees what the catalogue loaded; the next match loads it again.
void ReleaseSystemFontCatalogue();

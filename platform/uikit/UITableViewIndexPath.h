// NSIndexPath as tables and collection views use it: a section and a row
// (an item, for collection views). A small value; index paths order by
// section, then row, as the device compared them.
#pragma once

#include <compare>
#include <string>

class NSIndexPath {
public:
    NSIndexPath() = default;
    static NSIndexPath indexPathForRowInSection(long row, long section) { return NSIndexPath(section, row); }
    static NSIndexPath indexPathForItemInSection(long item, long section) { return NSIndexPath(section, item); }

    long section() const { return section_; }
    long row() const { return row_; }
    long item() const { return row_; }

    friend bool operator==(const NSIndexPath&, const NSIndexPath&) = default;
    friend auto operator<=>(const NSIndexPath&, const NSIndexPath&) = default;

    // "<NSIndexPath: {section, row}>", for logs and test messages.
    std::string description() const {
        return "<NSIndexPath: {" + std::to_string(section_) + ", " + std::to_string(row_) + "}>";
    }

private:
    NSIndexPath(long section, long row) : section_(section), row_(row) {}
    long section_ = 0;  // declared first: the comparison order
    long row_ = 0;
};

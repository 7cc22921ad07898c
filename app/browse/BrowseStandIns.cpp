#include "app/browse/BrowseStandIns.h"

void DetailScreenStandIn::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("");
    setCloseBtn("nav_back");
}

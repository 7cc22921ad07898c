#include "app/browse/BrowseStandIns.h"

void ContentDetailStandIn::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("");
    setCloseBtn("nav_back");
}

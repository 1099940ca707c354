#pragma once

#include <memory>
#include <string>

#include "linux/event_loop.h"
#include "web/page_server.h"
#include "web/site.h"

namespace tovirel::posix {

// The page's server, from its module, loaded the first time a page is
// asked for and kept to the end. The module is found from the program's
// own executable: the installed program loads the installed module, the
// build tree's the build tree's. When it cannot be loaded, a server whose
// listen says why.
std::unique_ptr<web::PageServer> pageServerFromModule(const web::Station& station, EventLoop& loop,
                                                      const std::string& settingsPath);

}  // namespace tovirel::posix

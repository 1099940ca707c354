#pragma once

#include <string>

#include "linux/event_loop.h"
#include "web/page_server.h"
#include "web/site.h"

// The one name the page's module exports. The module and the program share
// the system's C++ runtime, so a server made there is owned and deleted
// here; the core code the module calls is the program's own, exported to
// it, so there is one language, one catalog and one of every other state.
extern "C" tovirel::web::PageServer* tovirel_make_page_server(const tovirel::web::Station& station,
                                                              tovirel::posix::EventLoop& loop,
                                                              const std::string& settingsPath);

namespace tovirel::posix {

inline constexpr const char* kPageModuleEntry = "tovirel_make_page_server";
using MakePageServer = decltype(&tovirel_make_page_server);

}  // namespace tovirel::posix

#include "linux/page_module_entry.h"

#include "linux/page_service.h"

tovirel::web::PageServer* tovirel_make_page_server(const tovirel::web::Station& station,
                                                   tovirel::posix::EventLoop& loop, const std::string& settingsPath) {
    return new tovirel::posix::PageService(station, loop, settingsPath);
}

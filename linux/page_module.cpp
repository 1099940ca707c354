#include "linux/page_module.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/i18n.h"
#include "linux/page_module_entry.h"
#include "linux/program_module.h"

namespace tovirel::posix {
namespace {

// The module's place seen from the program's folder, as installed
// ("../lib/<triplet>/tovirel/tovirel-page.so"); the build tree has the same shape.
constexpr std::string_view kModuleFromProgram = TOVIREL_PAGE_MODULE_FROM_PROGRAM;

// A page that cannot be served: its listen says why.
class PageNotLoaded final : public web::PageServer {
public:
    explicit PageNotLoaded(std::string reason) : reason_(std::move(reason)) {}
    std::optional<std::string> listen(const net::ListenSetting&) override {
        return i18n::text(i18n::Msg::PageModuleNotLoaded, reason_);
    }
    std::vector<std::string> addresses() const override { return {}; }
    void changed() override {}
    void tellJournal(web::TapJournal&) override {}

private:
    std::string reason_;
};

}  // namespace

std::unique_ptr<web::PageServer> pageServerFromModule(const web::Station& station, EventLoop& loop,
                                                      const std::string& settingsPath) {
    const ModuleEntry entry = moduleEntry(kModuleFromProgram, kPageModuleEntry);
    if (entry.address == nullptr) return std::make_unique<PageNotLoaded>(entry.problem);
    const auto make = reinterpret_cast<MakePageServer>(entry.address);
    return std::unique_ptr<web::PageServer>(make(station, loop, settingsPath));
}

}  // namespace tovirel::posix

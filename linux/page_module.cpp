#include "linux/page_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/i18n.h"
#include "linux/page_module_entry.h"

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

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return path.substr(0, slash == std::string::npos ? 0 : slash);
}

// Beside the program's own executable, links resolved; empty, with the
// reason, when the system does not say where that is.
std::string modulePath(std::string& problem) {
    std::string program(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", program.data(), program.size());
    if (length <= 0 || static_cast<std::size_t>(length) == program.size()) {
        problem = std::string("/proc/self/exe: ") + std::strerror(length < 0 ? errno : ENAMETOOLONG);
        return {};
    }
    program.resize(static_cast<std::size_t>(length));
    std::string folder = parentOf(program);
    std::string_view rest = kModuleFromProgram;
    while (rest.starts_with("../")) {
        folder = parentOf(folder);
        rest.remove_prefix(3);
    }
    return folder + "/" + std::string(rest);
}

// The loader's words, which name the file; the path put first where they do not.
std::string loaderSaid(const std::string& path) {
    const char* said = dlerror();
    std::string text = said == nullptr ? std::string() : said;
    if (text.find(path) == std::string::npos) text = path + ": " + text;
    return text;
}

}  // namespace

std::unique_ptr<web::PageServer> pageServerFromModule(const web::Station& station, EventLoop& loop,
                                                      const std::string& settingsPath) {
    std::string problem;
    const std::string path = modulePath(problem);
    if (path.empty()) return std::make_unique<PageNotLoaded>(problem);
    // Never closed: the server's code, and the callbacks it hands the loop,
    // live in the module. Every symbol bound now, so that a module that
    // does not fit is told here rather than met later.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return std::make_unique<PageNotLoaded>(loaderSaid(path));
    const auto make = reinterpret_cast<MakePageServer>(dlsym(module, kPageModuleEntry));
    if (make == nullptr) return std::make_unique<PageNotLoaded>(loaderSaid(path));
    return std::unique_ptr<web::PageServer>(make(station, loop, settingsPath));
}

}  // namespace tovirel::posix

#include "linux/window_module.h"

#include <unistd.h>

#include <string_view>

#include "i18n/i18n.h"
#include "linux/program_module.h"
#include "linux/window_module_entry.h"

namespace tovirel::posix {
namespace {

// The module's place seen from the program's folder, as installed
// ("../lib/<triplet>/tovirel/tovirel-window.so"); the build tree has the same shape.
constexpr std::string_view kModuleFromProgram = TOVIREL_WINDOW_MODULE_FROM_PROGRAM;

// Without streams: a window start needs none of its own.
void tellErrorStream(std::string text) {
    text += '\n';
    for (std::string_view rest = text; !rest.empty();) {
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (written <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

int runWindowFromModule(const std::string& title, const station::ServiceRequest& services) {
    const ModuleEntry entry = moduleEntry(kModuleFromProgram, kWindowModuleEntry);
    if (entry.address == nullptr) {
        tellErrorStream(i18n::text(i18n::Msg::WindowModuleNotLoaded, title, entry.problem));
        return kWindowModuleNotLoaded;
    }
    return reinterpret_cast<RunWindow>(entry.address)(title, services);
}

}  // namespace tovirel::posix

#include "linux/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tovirel::posix {
namespace {

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return path.substr(0, slash == std::string::npos ? 0 : slash);
}

// Beside the program's own executable, links resolved; empty, with the
// reason, when the system does not say where that is.
std::string modulePath(std::string_view fromProgram, std::string& problem) {
    std::string program(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", program.data(), program.size());
    if (length <= 0 || static_cast<std::size_t>(length) == program.size()) {
        problem = std::string("/proc/self/exe: ") + std::strerror(length < 0 ? errno : ENAMETOOLONG);
        return {};
    }
    program.resize(static_cast<std::size_t>(length));
    std::string folder = parentOf(program);
    while (fromProgram.starts_with("../")) {
        folder = parentOf(folder);
        fromProgram.remove_prefix(3);
    }
    return folder + "/" + std::string(fromProgram);
}

// The loader's words, which name the file; the path put first where they do not.
std::string loaderSaid(const std::string& path) {
    const char* said = dlerror();
    std::string text = said == nullptr ? std::string() : said;
    if (text.find(path) == std::string::npos) text = path + ": " + text;
    return text;
}

}  // namespace

ModuleEntry moduleEntry(std::string_view fromProgram, const char* entryName) {
    ModuleEntry entry;
    const std::string path = modulePath(fromProgram, entry.problem);
    if (path.empty()) return entry;
    // Never closed: the module's code, and the callbacks it hands out, live
    // there to the end. The module binds all its own symbols as it loads
    // (it is linked with -z now), so that one that does not fit is told here
    // rather than met later; the libraries it brings bind theirs as they are
    // first called, as at a program's start: RTLD_NOW would bind every one
    // of the X, font or TLS libraries' now, a fifth of a millisecond.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module != nullptr) entry.address = dlsym(module, entryName);
    if (entry.address == nullptr) entry.problem = loaderSaid(path);
    return entry;
}

}  // namespace tovirel::posix

#pragma once

#include <string>
#include <string_view>

namespace tovirel::posix {

// A module of the program's own, at `fromProgram` from the folder of the
// program's executable as installed ("../lib/<triplet>/tovirel/…"): the
// installed program opens the installed module, the build tree's the build
// tree's, a copy elsewhere none. Opened once, with every symbol bound, and
// never closed.
struct ModuleEntry {
    // The address of the entry asked for; null when the module could not be
    // opened or lacks it.
    void* address = nullptr;
    // Then why: the module's path and the loader's reason.
    std::string problem;
};
ModuleEntry moduleEntry(std::string_view fromProgram, const char* entryName);

}  // namespace tovirel::posix

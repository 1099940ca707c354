// Prints what reading and writing back a settings file of the largest size
// we accept (1 MiB) costs: time, and the heap's peak over the file's size.
// The heap is counted by this program's own operator new.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "settings/ini_document.h"
#include "settings/settings_file.h"
#include "tests/support/fake_settings.h"

namespace {

std::size_t heapNow = 0;
volatile std::size_t foundBytes = 0;  // keeps the reads from being optimised away
std::size_t heapPeak = 0;

// Each block carries its size in front, so that delete can count it off.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    heapNow += size;
    heapPeak = std::max(heapPeak, heapNow);
    return block + kHeader;
}

void uncounted(void* pointer) {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    heapNow -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

using namespace tovirel;

struct Figures {
    double bestMs;
    std::size_t peakBytes;
};

// The best of several runs, and the heap's peak above what was live before.
Figures measure(const std::function<void()>& run) {
    constexpr int kRuns = 10;
    double best = 1e300;
    std::size_t peak = 0;
    for (int i = 0; i < kRuns; ++i) {
        const std::size_t before = heapNow;
        heapPeak = heapNow;
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        peak = std::max(peak, heapPeak - before);
    }
    return {best, peak};
}

// 1 MiB: `head`, then `line` over and over, then `tail`.
std::string filled(std::string_view head, std::string_view line, std::string_view tail = {}) {
    std::string bytes(head);
    while (bytes.size() + line.size() + tail.size() <= kMaxSettingsFileSize) bytes += line;
    return bytes + std::string(tail);
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* pointer) noexcept { uncounted(pointer); }
void operator delete[](void* pointer) noexcept { uncounted(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { uncounted(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { uncounted(pointer); }

int main() {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty lines, LF", filled("", "\n")},
        {"empty lines, CR LF", filled("", "\r\n")},
        {"section, then keys", filled("[setting]\r\n", "Note=some words\r\n")},
        {"section, then empty lines", filled("[setting]\r\n", "\r\n")},
        {"keys, section at the end", filled("", "Note=some words\r\n", "[setting]\r\niP=14\r\n")},
    };
    std::printf("settings file of 1 MiB (%zu bytes), best of 10 runs\n", kMaxSettingsFileSize);
    std::printf("heap peak as a multiple of the file's size; load + save counts the memory store's own copy\n");
    std::printf("%-26s %19s %19s\n", "file", "parse, read 8 keys", "load + save");
    for (const Case& c : cases) {
        const Figures read = measure([&] {
            const IniDocument file = IniDocument::parse(c.bytes);  // the one copy
            for (const char* key : {"sB20", "sB40", "sB80", "Item", "iP", "Label", "Item1", "Item2"}) {
                if (const auto value = file.value("setting", key)) foundBytes = foundBytes + value->size();
            }
        });
        const Figures loadSave = measure([&] {
            testing_support::MemorySettingsStore store;
            store.bytes = c.bytes;
            SettingsFile settings(store);
            settings.save(settings.load());
        });
        const auto perFile = [&](std::size_t bytes) { return static_cast<double>(bytes) / c.bytes.size(); };
        std::printf("%-26s %8.2f ms %6.1fx %9.2f ms %6.1fx\n", c.name, read.bestMs, perFile(read.peakBytes),
                    loadSave.bestMs, perFile(loadSave.peakBytes));
    }
    return 0;
}

// libFuzzer target: no settings file may crash or hang the reader, and what
// the program writes back must read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/cp1251.h"
#include "settings/ini_document.h"
#include "settings/settings_file.h"
#include "tests/support/fake_settings.h"

namespace {

using namespace tovirel;

void check(bool condition) {
    if (!condition) std::abort();
}

void loadSaveLoadIsStable(std::string_view bytes) {
    testing_support::MemorySettingsStore store;
    store.bytes = std::string(bytes);
    TunerState first;
    testing_support::FakeSettingsView firstView;
    SettingsFile(store, first, firstView).load();
    SettingsFile saver(store, first, firstView);
    saver.load();
    saver.save();

    TunerState second;
    testing_support::FakeSettingsView secondView;
    SettingsFile(store, second, secondView).load();
    check(first.ChanCode20 == second.ChanCode20 && first.ChanCode40 == second.ChanCode40 &&
          first.ChanCode80 == second.ChanCode80 && first.Band == second.Band);
    check(firstView.port == secondView.port && firstView.crystal == secondView.crystal &&
          firstView.separator == secondView.separator && firstView.labelText == secondView.labelText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readIniInteger(bytes, 0);
    utf8ToCp1251(cp1251ToUtf8(bytes));
    utf8ToCp1251(bytes);

    IniDocument file = IniDocument::parse(bytes);
    for (std::string_view key : {"sB20", "iP", "Label"}) {
        if (const auto value = file.value("setting", key)) readIniInteger(*value, 0);
    }
    file.set("setting", "Label", "x");
    check(IniDocument::parse(file.serialize()).value("setting", "Label") == "x");

    loadSaveLoadIsStable(bytes);
    return 0;
}

#include "settings/settings_file.h"

#include <algorithm>

#include "link/serial_link.h"
#include "settings/cp1251.h"
#include "settings/ini_document.h"

namespace tovirel {
namespace {

constexpr std::string_view kSection = "setting";
constexpr std::size_t kMaxTextLength = 2047;

int indexWithin(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

}  // namespace

std::string settingsPathFor(std::string_view executablePath) {
    const auto folderEnd = executablePath.find_last_of("/\\");
    const auto nameStart = folderEnd == std::string_view::npos ? 0 : folderEnd + 1;
    const auto dot = executablePath.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot >= nameStart;
    return std::string(executablePath.substr(0, hasExtension ? dot : executablePath.size())) + ".INI";
}

void SettingsFile::load() {
    const IniDocument file = IniDocument::parse(store_.read().value_or(""));
    const auto integer = [&](std::string_view key, std::int32_t defaultValue) {
        const auto text = file.value(kSection, key);
        return text ? readIniInteger(*text, defaultValue) : defaultValue;
    };
    state_.ChanCode20 = static_cast<ChannelCode>(integer("sB20", 49));
    state_.ChanCode40 = static_cast<ChannelCode>(integer("sB40", 33));
    state_.ChanCode80 = static_cast<ChannelCode>(integer("sB80", 17));
    view_.setPortIndex(indexWithin(integer("Item", 0), kPortNames.size()));
    state_.Band = integer("iP", kBand40);
    const auto label = file.value(kSection, "Label");
    view_.setLabel(label ? cp1251ToUtf8(std::string_view(*label).substr(0, kMaxTextLength))
                        : std::string(kDefaultLabel));
    view_.setCrystalIndex(indexWithin(integer("Item1", 0), kCrystalChoices.size()));
    view_.setSeparatorIndex(std::clamp(integer("Item2", 0), -1, 1));
    loaded_ = true;
}

void SettingsFile::save() {
    if (!loaded_) return;
    IniDocument file = IniDocument::parse(store_.read().value_or(""));
    file.set(kSection, "sB40", std::to_string(state_.ChanCode40));
    file.set(kSection, "sB80", std::to_string(state_.ChanCode80));
    file.set(kSection, "sB20", std::to_string(state_.ChanCode20));
    file.set(kSection, "Item", std::to_string(view_.portIndex()));
    file.set(kSection, "iP", std::to_string(state_.Band));
    file.set(kSection, "Label", utf8ToCp1251(view_.label()));
    file.set(kSection, "Item1", std::to_string(view_.crystalIndex()));
    file.set(kSection, "Item2", std::to_string(view_.separatorIndex()));
    if (!store_.replace(file.serialize())) throw SettingsWriteError(store_.path());
}

}  // namespace tovirel

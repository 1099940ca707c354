#include "linux/settings_language.h"

#include "linux/settings_location.h"
#include "linux/settings_store.h"
#include "settings/settings_file.h"

namespace tovirel::posix {
namespace {

// The file's other keys, read along with the language and dropped.
class DroppedChoices final : public SettingsView {
public:
    std::size_t portListLength() const override { return 0; }
    int portIndex() const override { return -1; }
    void setPortIndex(int) override {}
    int crystalIndex() const override { return -1; }
    void setCrystalIndex(int) override {}
    int separatorIndex() const override { return 0; }
    void setSeparatorIndex(int) override {}
    std::string label() const override { return {}; }
    void setLabel(std::string_view) override {}
    std::string portText() const override { return {}; }
    void setPortText(std::string_view) override {}
};

}  // namespace

// The whole file is read as a load reads it, so the key means the same here
// as in the window and the commands that load it again later.
void chooseLanguageOfSettings(const std::string& settingsPath) {
    PosixSettingsStore store(settingsPath);
    TunerState state;
    DroppedChoices choices;
    SettingsFile(store, state, choices, kSettingsFormat).load();
}

}  // namespace tovirel::posix

#include "linux/settings_store.h"

#include "tests/support/settings_store_cases.h"

namespace tovirel::testing_support {
namespace {

struct Posix {
    static std::unique_ptr<SettingsStore> store(const fs::path& path) {
        return std::make_unique<posix::PosixSettingsStore>(path.string());
    }
    // Not even root may create files here.
    static fs::path unwritableFolder() { return "/proc"; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, SettingsStoreTest, Posix);

}  // namespace
}  // namespace tovirel::testing_support

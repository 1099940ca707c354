#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/listen_option.h"
#include "net/listen_setting.h"

namespace tovirel::web {

inline constexpr std::uint16_t kDefaultPort = 8532;

// Where the page listens, as the settings key "Web" (or --web) names it:
// a port on the IPv4 loopback or "ADDRESS:PORT". Absent, empty or port 0:
// no page.
net::ListenSetting webSettingFrom(std::optional<std::string_view> key);

// `--web`, `--web=PORT|ADDRESS:PORT` or `--web PORT` at args[at].
bool takeWebOption(const std::vector<std::string>& args, std::size_t& at, std::optional<net::ListenOption>& option);

// The option, for this run, wins over the key.
net::ListenSetting chosenWebSetting(const std::optional<net::ListenOption>& option,
                                    const std::optional<std::string>& key);

}  // namespace tovirel::web

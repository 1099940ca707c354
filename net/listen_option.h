#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovirel::net {

// A command line option that names where a service listens, or who may
// connect: the setting's text, and the words the user typed, which a
// problem names instead of the key.
struct ListenOption {
    std::string text;
    std::string typed;
    bool operator==(const ListenOption&) const = default;
};

// Takes `NAME=VALUE` or `NAME VALUE` at args[at], moving `at` onto its last
// word; a next word starting with "-" is an option of its own, never the
// value. The name alone gives `alone`, and without it is not the option.
bool takeOption(const std::vector<std::string>& args, std::size_t& at, std::string_view name,
                const std::optional<std::string>& alone, std::optional<ListenOption>& option);

// The same for a place to listen: the name alone names defaultPort.
bool takeListenOption(const std::vector<std::string>& args, std::size_t& at, std::string_view name,
                      std::uint16_t defaultPort, std::optional<ListenOption>& option);

}  // namespace tovirel::net

#pragma once

#include <concepts>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/messages_generated.h"

namespace tovirel::i18n {

// The language texts come in: the settings file's Language key when it
// names a catalog, else the system's. Until the program says, the fallback.
Language currentLanguage();
void setSystemLanguage(Language language);
void setChosenLanguage(std::optional<Language> language);
// The settings' choice alone, without the system's.
std::optional<Language> chosenLanguage();

// A catalog's code as the Language key writes it ("ru", "en"); none for
// anything else.
std::optional<Language> languageNamed(std::string_view code);

// The language a locale or language name starts with ("ru_RU.UTF-8",
// "ru-RU", "ru:en", "ru"), the fallback when no catalog speaks it ("C",
// "POSIX", "de_DE", empty). No locale needs to be installed for this.
Language languageOfLocale(std::string_view name);

// `pattern` with each {0}...{9} replaced by that argument; any other text,
// and a placeholder without an argument, stays as it is.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);

namespace detail {
// An argument's words: texts as they are, numbers in decimal.
struct Arg {
    std::string_view view;
    std::string number;
    Arg(std::string_view text) : view(text) {}
    Arg(const std::string& text) : view(text) {}
    Arg(const char* text) : view(text) {}
    template <std::integral N>
    Arg(N value) : number(std::to_string(value)) {
        view = number;
    }
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
};
}  // namespace detail

// A message without placeholders in the current language, for captions
// that keep a view of their text.
std::string_view plainText(Msg message);

// The message in the given language with its placeholders filled, for a
// reader whose language is not the program's (a browser's page).
template <typename... Args>
std::string textIn(Language language, Msg message, const Args&... args) {
    // The arguments' temporaries live until fill has copied them.
    return fill(catalogText(language, message), {detail::Arg(args).view...});
}

// The message in the current language with its placeholders filled:
// i18n::text(Msg::PortMissing, name).
template <typename... Args>
std::string text(Msg message, const Args&... args) {
    return textIn(currentLanguage(), message, args...);
}

}  // namespace tovirel::i18n

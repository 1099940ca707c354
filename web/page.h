#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "i18n/i18n.h"
#include "web/page_state.h"

namespace tovirel::web {

// What a tap that changed nothing tells on the page.
enum class Notice { None, NoPort, NotSent };

// As the address after a form's tap carries it: "no-port", "not-sent".
std::string_view noticeName(Notice notice);
Notice noticeNamed(std::string_view name);
std::string noticeText(i18n::Language language, Notice notice);

// The one HTML document: the state drawn in it for browsers without script,
// its styles, and the script that keeps it live and taps without a reload.
std::string pageDocument(const PageState& state, i18n::Language language, Notice notice);

// A short document that says why a request was refused.
std::string messageDocument(i18n::Language language, std::string_view text);

// The Content-Security-Policy of both documents: nothing from elsewhere, and
// of what is inline only the page's own script and styles, by their SHA-256
// (the same in every language: the words are in a JSON block, not script).
const std::string& contentSecurityPolicy();

// A text inside HTML, as element content or a quoted attribute.
std::string htmlEscaped(std::string_view text);

}  // namespace tovirel::web

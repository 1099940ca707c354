#include "web/page.h"

#include "web/page_assets.h"
#include "web/places.h"
#include "web/sha256.h"

namespace tovirel::web {
namespace {

using i18n::Language;
using i18n::Msg;

std::string_view codeOf(Language language) { return i18n::kLanguageCodes[static_cast<std::size_t>(language)]; }

std::string button(std::string_view name, std::string_view value, std::string_view caption, bool on) {
    return "<button name=\"" + std::string(name) + "\" value=\"" + std::string(value) + "\"" +
           (on ? " class=\"on\" aria-pressed=\"true\"" : " aria-pressed=\"false\"") + ">" + htmlEscaped(caption) +
           "</button>";
}

std::string bandButtons(const PageState& state, Language language) {
    std::string buttons;
    for (const BandButton& band : kBandButtons) {
        buttons += button("band", std::to_string(band.band), i18n::textIn(language, Msg::BandButton, band.metres),
                          band.band == state.band);
    }
    return buttons;
}

std::string channelButtons(const PageState& state) {
    std::string buttons;
    int channel = 1;
    for (const ChannelButton& each : state.channels) {
        buttons += button("hz", std::to_string(each.centreHz), each.caption, channel++ == state.channel);
    }
    return buttons;
}

Msg portMessage(PortState port) {
    switch (port) {
        case PortState::Open: return Msg::WebPortOpen;
        case PortState::NotOpen: return Msg::WebPortNotOpen;
        case PortState::Lost: return Msg::WebPortLost;
        case PortState::NotChosen: break;
    }
    return Msg::WebPortNotChosen;
}

std::string jsonWord(std::string_view name, Language language, Msg message) {
    return "\"" + std::string(name) + "\":\"" + jsonEscaped(i18n::textIn(language, message)) + "\"";
}

// The texts the script shows as the state changes, and how long it waits
// before it asks for a refused stream again.
std::string scriptWords(Language language) {
    std::string ports;
    for (PortState port : {PortState::Open, PortState::NotOpen, PortState::Lost, PortState::NotChosen}) {
        if (!ports.empty()) ports += ',';
        ports += jsonWord(portStateName(port), language, portMessage(port));
    }
    return "{\"port\":{" + ports + "}," + jsonWord("isOn", language, Msg::WebPowerIsOn) + "," +
           jsonWord("isOff", language, Msg::WebPowerIsOff) + "," + jsonWord("switchOff", language, Msg::PowerOff) +
           "," + jsonWord("switchOn", language, Msg::PowerOn) + "," +
           jsonWord("reconnecting", language, Msg::WebReconnecting) +
           ",\"retryAfterSeconds\":" + std::to_string(kBusyRetry.count()) + "}";
}

std::string head(Language language) {
    return "<!DOCTYPE html>\n<html lang=\"" + std::string(codeOf(language)) +
           "\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>Tovirel</title><style>" +
           std::string(kPageStyle) + "</style></head>";
}

// What lets one inline text run or apply under the policy: its hash.
std::string hashSource(std::string_view text) { return "'sha256-" + base64(sha256(text)) + "'"; }

std::string powerPart(const PageState& state, Language language) {
    const std::string caption = i18n::textIn(language, state.powerOn ? Msg::PowerOff : Msg::PowerOn);
    return "<fieldset class=\"power\"><span class=\"label\" id=\"label\">" + htmlEscaped(state.label) +
           "</span><span class=\"power-state\" id=\"power-state\">" +
           i18n::textIn(language, state.powerOn ? Msg::WebPowerIsOn : Msg::WebPowerIsOff) +
           "</span><button name=\"power\" id=\"power\" role=\"switch\" value=\"" + (state.powerOn ? "0" : "1") +
           "\" aria-checked=\"" + (state.powerOn ? "true" : "false") + "\"" +
           (state.powerOn ? "" : " class=\"off\"") + ">" + htmlEscaped(caption) + "</button></fieldset>";
}

}  // namespace

std::string_view noticeName(Notice notice) {
    switch (notice) {
        case Notice::NoPort: return "no-port";
        case Notice::NotSent: return "not-sent";
        case Notice::None: break;
    }
    return "";
}

Notice noticeNamed(std::string_view name) {
    if (name == noticeName(Notice::NoPort)) return Notice::NoPort;
    if (name == noticeName(Notice::NotSent)) return Notice::NotSent;
    return Notice::None;
}

std::string noticeText(Language language, Notice notice) {
    switch (notice) {
        case Notice::NoPort: return i18n::textIn(language, Msg::WebNoPort);
        case Notice::NotSent: return i18n::textIn(language, Msg::WebNotSent);
        case Notice::None: break;
    }
    return {};
}

std::string htmlEscaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string pageDocument(const PageState& state, Language language, Notice notice) {
    return head(language) + "<body><main><p class=\"frequency\"><span id=\"digits\">" + htmlEscaped(state.frequency) +
           "</span> <small>" + i18n::textIn(language, Msg::MegahertzCaption) + "</small></p><p id=\"port\" class=\"port " +
           std::string(portStateName(state.port)) + "\">" + i18n::textIn(language, portMessage(state.port)) +
           "</p><p id=\"notice\" class=\"notice\" role=\"status\">" + noticeText(language, notice) +
           "</p><form id=\"tap\" method=\"post\" action=\"/tap\"><fieldset><legend>" +
           i18n::textIn(language, Msg::BandCaption) + "</legend><div id=\"bands\" class=\"row bands\">" +
           bandButtons(state, language) + "</div></fieldset><fieldset><legend>" +
           i18n::textIn(language, Msg::WebChannelCaption) + "</legend><div id=\"channels\" class=\"row channels\">" +
           channelButtons(state) + "</div></fieldset>" + powerPart(state, language) +
           "</form></main><script type=\"application/json\" id=\"words\">" + scriptWords(language) +
           "</script><script>" + std::string(kPageScript) + "</script></body></html>\n";
}

std::string messageDocument(Language language, std::string_view text) {
    return head(language) + "<body><main><p class=\"notice\">" + htmlEscaped(text) + "</p></main></body></html>\n";
}

const std::string& contentSecurityPolicy() {
    static const std::string policy = "default-src 'none'; style-src " + hashSource(kPageStyle) + "; script-src " +
                                      hashSource(kPageScript) +
                                      "; connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
    return policy;
}

}  // namespace tovirel::web

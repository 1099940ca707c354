#include "rigctl/protocol.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

namespace tovirel::rigctl {
namespace {

using Arguments = std::span<const std::string_view>;

// One answered value: "Key: value" in extended mode, the value alone in
// plain mode. A line without a key is printed as it is in both.
struct Value {
    std::string_view key;
    std::string text;
};

struct Outcome {
    int status = kOk;
    std::vector<Value> values;
};

struct Command {
    char letter;  // '\0': reached by its long name only
    std::string_view name;
    std::size_t arguments;
    Outcome (*run)(Rig& rig, Arguments arguments);
    // Extended mode frames the answer with the command's name and a status
    // line; the VFO-mode check answers its value alone.
    bool framed = true;
};

// An answer with no values: the status alone.
Outcome withStatus(int status) { return {status, {}}; }

template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Far beyond any band.
constexpr std::uint64_t kHighestFrequencyHz = 1'000'000'000'000;
// More digits than this change no frequency below the highest.
constexpr int kSignificantDigits = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A real number of hertz as clients write it ("7074000.000000", "7.074e6"),
// to the nearest hertz; none for anything else, or at 1 THz and beyond.
// Parsed by hand: the library's floating-point parser would add a third
// to the Windows program's size.
std::optional<std::int64_t> parseHertz(std::string_view text) {
    std::uint64_t digits = 0;
    int significant = 0;
    int scale = 0;  // the value is digits * 10^scale
    bool anyDigit = false;
    std::size_t at = 0;
    auto takeDigits = [&](bool fraction) {
        for (; at < text.size() && isDigit(text[at]); ++at) {
            anyDigit = true;
            if (significant == kSignificantDigits) {
                if (!fraction) ++scale;
                continue;
            }
            digits = digits * 10 + static_cast<std::uint64_t>(text[at] - '0');
            if (digits != 0) ++significant;
            if (fraction) --scale;
        }
    };
    takeDigits(false);
    if (at < text.size() && text[at] == '.') {
        ++at;
        takeDigits(true);
    }
    if (!anyDigit) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        const std::size_t first = at;
        int exponent = 0;
        for (; at < text.size() && isDigit(text[at]) && at - first < 4; ++at) exponent = exponent * 10 + (text[at] - '0');
        if (at == first) return std::nullopt;
        scale += negative ? -exponent : exponent;
    }
    if (at != text.size()) return std::nullopt;
    if (digits == 0) return 0;
    for (; scale > 0; --scale) {
        if (digits >= kHighestFrequencyHz) return std::nullopt;
        digits *= 10;
    }
    // The first dropped digit alone decides the rounding.
    for (; scale < -1; ++scale) digits /= 10;
    if (scale == -1) digits = (digits + 5) / 10;
    if (digits >= kHighestFrequencyHz) return std::nullopt;
    return static_cast<std::int64_t>(digits);
}

Outcome getFrequency(Rig& rig, Arguments) {
    const auto hz = rig.frequencyHz();
    if (!hz) return withStatus(kNotAvailable);
    return {kOk, {{"Frequency", std::to_string(*hz)}}};
}

// Clients send six decimals; any real number in a band's range is taken.
Outcome setFrequency(Rig& rig, Arguments arguments) {
    const auto hz = parseHertz(arguments[0]);
    if (!hz) return withStatus(kInvalidArgument);
    switch (rig.tuneTo(*hz)) {
        case Session::Tuning::Sent: return {};
        case Session::Tuning::NotAChannel: return withStatus(kInvalidArgument);
        case Session::Tuning::NotSent: break;
    }
    return withStatus(kIoError);
}

Outcome getMode(Rig& rig, Arguments) {
    const OperatingMode mode = rig.mode();
    return {kOk, {{"Mode", mode.name}, {"Passband", std::to_string(mode.passbandHz)}}};
}

// Hamlib's mode names.
constexpr std::string_view kModeNames[] = {
    "USB",   "LSB",   "CW",     "CWR",    "AM",      "FM",      "WFM", "RTTY", "RTTYR", "AMS", "PKTLSB", "PKTUSB",
    "PKTFM", "PKTAM", "PKTFMN", "ECSSUSB", "ECSSLSB", "FAX",    "SAM", "SAL",  "SAH",   "DSB", "FMN",    "PSK",
};

// Hamlib's passband words: -1 keeps the present one, 0 asks for the default.
constexpr int kPassbandUnchanged = -1;
constexpr int kPassbandDefault = 0;

Outcome setMode(Rig& rig, Arguments arguments) {
    const std::string_view name = arguments[0];
    const auto passband = parseNumber<int>(arguments[1]);
    if (std::find(std::begin(kModeNames), std::end(kModeNames), name) == std::end(kModeNames)) {
        return withStatus(kInvalidArgument);
    }
    if (!passband || *passband < kPassbandUnchanged) return withStatus(kInvalidArgument);
    int passbandHz = *passband;
    if (passbandHz == kPassbandUnchanged) passbandHz = rig.mode().passbandHz;
    if (passbandHz == kPassbandDefault) passbandHz = kDefaultPassbandHz;
    rig.setMode(name, passbandHz);
    return {};
}

Outcome getVfo(Rig&, Arguments) { return {kOk, {{"VFO", "VFOA"}}}; }

// The synthesizer is one VFO; Hamlib's names for it are taken, its names
// for others are not available here.
Outcome setVfo(Rig&, Arguments arguments) {
    constexpr std::string_view kThisVfo[] = {"VFOA", "currVFO", "VFO", "Main"};
    constexpr std::string_view kOtherVfos[] = {"VFOB", "VFOC", "Sub", "MEM", "Main A", "Sub A"};
    const std::string_view name = arguments[0];
    if (std::find(std::begin(kThisVfo), std::end(kThisVfo), name) != std::end(kThisVfo)) return {};
    if (std::find(std::begin(kOtherVfos), std::end(kOtherVfos), name) != std::end(kOtherVfos)) {
        return withStatus(kNotAvailable);
    }
    return withStatus(kInvalidArgument);
}

Outcome getSplit(Rig&, Arguments) { return {kOk, {{"Split", "0"}, {"TX VFO", "VFOA"}}}; }

// Split and the mode lock: clients turn them off as they start (Hamlib's
// sets a mode only once the lock reads off), and there is no second VFO or
// lock to turn on.
Outcome onlyOff(Rig&, Arguments arguments) {
    if (arguments[0] == "1") return withStatus(kNotAvailable);
    return withStatus(arguments[0] == "0" ? kOk : kInvalidArgument);
}

Outcome getPtt(Rig&, Arguments) { return {kOk, {{"PTT", "0"}}}; }

// Receiving is all the synthesizer does: PTT off is taken, and every way of
// keying (1, by microphone 2, for data 3) is not available.
Outcome setPtt(Rig&, Arguments arguments) {
    const auto ptt = parseNumber<int>(arguments[0]);
    if (!ptt || *ptt < 0 || *ptt > 3) return withStatus(kInvalidArgument);
    return withStatus(*ptt == 0 ? kOk : kNotAvailable);
}

Outcome getLockMode(Rig&, Arguments) { return {kOk, {{"Locked", "0"}}}; }

Outcome getPower(Rig& rig, Arguments) { return {kOk, {{"Power Status", rig.poweredOn() ? "1" : "0"}}}; }

Outcome setPower(Rig& rig, Arguments arguments) {
    const auto state = parseNumber<int>(arguments[0]);
    if (!state || (*state != 0 && *state != 1)) return withStatus(kInvalidArgument);
    return withStatus(rig.setPower(*state == 1) ? kOk : kIoError);
}

Outcome checkVfoMode(Rig&, Arguments) { return {kOk, {{"ChkVFO", "0"}}}; }

Outcome getInfo(Rig&, Arguments) { return {kOk, {{"Info", "Tovirel shortwave synthesizer"}}}; }

void addLine(Outcome& outcome, std::string text) { outcome.values.push_back({{}, std::move(text)}); }

// Protocol version 1: the client reads the ranges and the keys below and
// stops probing for VFOs and PTT. The modes announced, 0xc (USB 0x4 and
// LSB 0x8), are the sidebands these bands are worked in.
Outcome dumpState(Rig& rig, Arguments) {
    Outcome outcome;
    for (const char* text : {"1", "2", "0"}) addLine(outcome, text);
    for (const FrequencyRange& range : rig.receiveRanges()) {
        addLine(outcome,
                std::to_string(range.lowHz) + ".000000 " + std::to_string(range.highHz) + ".000000 0xc -1 -1 0x1 0x1");
    }
    constexpr std::string_view kRest[] = {
        "0 0 0 0 0 0 0",  // end of the receive ranges
        "0 0 0 0 0 0 0",  // no transmit ranges
        "0xc 1", "0 0", "0xc 2400", "0 0", "0", "0", "0", "0", "", "",
        "0x0", "0x0", "0x0", "0x0", "0x0", "0x0",
        "vfo_ops=0x0", "ptt_type=0x0", "targetable_vfo=0x0", "has_set_vfo=0", "has_get_vfo=0",
        "has_set_freq=1", "has_get_freq=1", "has_set_conf=0", "has_get_conf=0", "has_power2mW=0",
        "has_mW2power=0", "timeout=0", "rig_model=2", "done",
    };
    for (std::string_view text : kRest) addLine(outcome, std::string(text));
    return outcome;
}

Outcome dumpCaps(Rig&, Arguments) {
    constexpr std::string_view kCaps[] = {
        "Caps dump for model:\t2", "Model name:\tTovirel", "Mfg name:\tHome-built", "Backend status:\tStable",
        "Rig type:\tReceiver",     "PTT type:\tNone",       "DCD type:\tNone",       "Port type:\tNetwork link",
        // As Hamlib prints it: the names in the order of their bits, each with a space after it.
        "Mode list: USB LSB ",
        "Can set Frequency:\tY",   "Can get Frequency:\tY", "Can set Mode:\tY",      "Can get Mode:\tY",
        "Can set VFO:\tN",         "Can get VFO:\tN",       "Can set PTT:\tN",       "Can get PTT:\tY",
        "Can set Power Stat:\tY",  "Can get Power Stat:\tY", "Can send Morse:\tN",   "Can send Voice:\tN",
    };
    Outcome outcome;
    for (std::string_view text : kCaps) addLine(outcome, std::string(text));
    return outcome;
}

Outcome quit(Rig&, Arguments) { return {}; }

constexpr Command kCommands[] = {
    {'f', "get_freq", 0, getFrequency},
    {'F', "set_freq", 1, setFrequency},
    {'m', "get_mode", 0, getMode},
    {'M', "set_mode", 2, setMode},
    {'v', "get_vfo", 0, getVfo},
    {'V', "set_vfo", 1, setVfo},
    {'s', "get_split_vfo", 0, getSplit},
    {'S', "set_split_vfo", 2, onlyOff},
    {'t', "get_ptt", 0, getPtt},
    {'T', "set_ptt", 1, setPtt},
    {'\0', "get_lock_mode", 0, getLockMode},
    {'\0', "set_lock_mode", 1, onlyOff},
    {'\0', "get_powerstat", 0, getPower},
    {'\0', "set_powerstat", 1, setPower},
    {'\0', "chk_vfo", 0, checkVfoMode, false},
    {'\0', "dump_state", 0, dumpState},
    {'1', "dump_caps", 0, dumpCaps},
    {'_', "get_info", 0, getInfo},
    {'q', "quit", 0, quit},
    {'Q', "quit", 0, quit},
};

constexpr std::size_t kMostArguments = 2;
static_assert(std::all_of(std::begin(kCommands), std::end(kCommands),
                          [](const Command& command) { return command.arguments <= kMostArguments; }));

const Command* findCommand(std::string_view name) {
    const auto matches = [&](const Command& command) {
        if (name.size() > 1 && name.front() == '\\') return name.substr(1) == command.name;
        return name.size() == 1 && command.letter != '\0' && name.front() == command.letter;
    };
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands), matches);
    return found == std::end(kCommands) ? nullptr : &*found;
}

bool isQuit(const Command& command) { return command.run == quit; }

constexpr std::string_view kBlanks = " \t\r";

bool isBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

// Punctuation before a command asks for the extended answer with that
// character between the items; '+' asks for one item a line. The characters
// that begin commands or comments are not separators.
bool isSeparator(char c) {
    const bool punctuation = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
                             (c >= '{' && c <= '~');
    return punctuation && std::string_view("\\_#()").find(c) == std::string_view::npos;
}

// A command's prefix as rigctld reads it: '+', then a separator, then the
// command's place; a blank or another prefix character there is passed over
// and the prefix kept ("+ f"; "++f" puts '+' between the items).
std::optional<char> takePrefix(std::string_view& rest) {
    std::optional<char> separator;
    for (;;) {
        if (rest.starts_with('+')) {
            separator = separator.value_or('\n');
            rest.remove_prefix(1);
        }
        if (!rest.empty() && isSeparator(rest.front())) {
            separator = rest.front();
            rest.remove_prefix(1);
        }
        const bool passedOver = !rest.empty() && (isBlank(rest.front()) || isSeparator(rest.front()));
        if (!separator || !passedOver) return separator;
        rest.remove_prefix(1);
    }
}

void skipBlanks(std::string_view& rest) { rest.remove_prefix(std::min(rest.find_first_not_of(kBlanks), rest.size())); }

// A word ends at a blank; a long name is one word, a letter is one on its own.
std::string_view takeWord(std::string_view& rest, bool letter = false) {
    const std::string_view word = rest.substr(0, letter ? 1 : rest.find_first_of(kBlanks));
    rest.remove_prefix(word.size());
    return word;
}

bool hasControlCharacters(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\r') || byte == 0x7F;
    });
}

std::string statusLine(int status) { return "RPRT " + std::to_string(status) + "\n"; }

std::string plainAnswer(const Outcome& outcome) {
    if (outcome.status != kOk || outcome.values.empty()) return statusLine(outcome.status);
    std::string text;
    for (const Value& value : outcome.values) text += value.text + "\n";
    return text;
}

std::string extendedItem(const Value& value) {
    if (value.key.empty()) return value.text;
    return std::string(value.key) + ": " + value.text;
}

std::string extendedAnswer(const Command& command, Arguments arguments, const Outcome& outcome, char separator) {
    if (!command.framed) {
        std::string text;
        for (const Value& value : outcome.values) text += extendedItem(value) + "\n";
        return text;
    }
    std::string text(command.name);
    text += ':';
    for (std::string_view argument : arguments) text += " " + std::string(argument);
    text += separator;
    for (const Value& value : outcome.values) text += extendedItem(value) + separator;
    return text + statusLine(outcome.status);
}

// The line's text from start to end, as the client sent it.
std::string spanOf(const char* start, const char* end) {
    return std::string(start, static_cast<std::size_t>(end - start));
}

void answerCommand(Rig& rig, const Command& command, Arguments arguments, std::optional<char> separator,
                   std::string request, Reply& reply) {
    const bool complete = arguments.size() == command.arguments;
    const Outcome outcome = complete ? command.run(rig, arguments) : withStatus(kInvalidArgument);
    reply.text += separator ? extendedAnswer(command, arguments, outcome, *separator) : plainAnswer(outcome);
    if (outcome.status != kOk) reply.refusals.push_back({std::move(request), outcome.status});
}

// An over-long line is told by its start.
constexpr std::size_t kOverlongStartShown = 32;

}  // namespace

Reply answerLine(Rig& rig, std::string_view line) {
    if (line.size() > kMaxLineLength) return overlongLineReply(line);
    if (hasControlCharacters(line)) return {statusLine(kProtocolError), false, {{std::string(line), kProtocolError}}};
    Reply reply;
    std::string_view rest = line;
    for (;;) {
        skipBlanks(rest);
        const char* const start = rest.data();
        const std::optional<char> separator = takePrefix(rest);
        if (rest.empty() || rest.front() == '#') break;
        const Command* command = findCommand(takeWord(rest, rest.front() != '\\'));
        // An argument glued to its letter ("F7074000") is not guessed at.
        const bool glued = command && command->arguments > 0 && !rest.empty() && !isBlank(rest.front());
        if (!command || glued) {
            // The rest of the line cannot be told apart from its arguments.
            std::string request = spanOf(start, line.data() + line.size());
            request.erase(request.find_last_not_of(kBlanks) + 1);
            if (command) {
                answerCommand(rig, *command, {}, separator, std::move(request), reply);
            } else {
                reply.text += statusLine(kNotAvailable);
                reply.refusals.push_back({std::move(request), kNotAvailable});
            }
            break;
        }
        if (isQuit(*command)) {
            reply.text += statusLine(kOk);
            reply.close = true;
            break;
        }
        // Its arguments are the words after it on this line.
        std::array<std::string_view, kMostArguments> words;
        std::size_t count = 0;
        const char* end = rest.data();
        while (count < command->arguments) {
            skipBlanks(rest);
            if (rest.empty() || rest.front() == '#') break;
            words[count++] = takeWord(rest);
            end = rest.data();
        }
        answerCommand(rig, *command, {words.data(), count}, separator, spanOf(start, end), reply);
    }
    return reply;
}

Reply overlongLineReply(std::string_view start) {
    std::string shown(start.substr(0, kOverlongStartShown));
    shown += "...";
    return {statusLine(kProtocolError), true, {{std::move(shown), kProtocolError}}};
}

std::vector<FrequencyRange> SessionRig::receiveRanges() const {
    std::vector<FrequencyRange> ranges;
    for (BandNumber band : kBandsLowToHigh) ranges.push_back(*bandRange(band));
    return ranges;
}

}  // namespace tovirel::rigctl

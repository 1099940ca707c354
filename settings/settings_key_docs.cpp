// What each settings key holds, for the README, the manual pages and their
// checks; the programs never show these texts, so only those checks link
// them. The key table in settings_file.cpp says which keys there are, in
// which order, and who writes them.
#include <stdexcept>

#include "settings/settings_file.h"

namespace tovirel {
namespace {

// One row of the table below. It has no writer, since that comes from the key table when
// settingsKeyDocuments joins the two. The name is repeated here so that the join can check itself.
struct Meaning {
    // The three views point at string literals, which live as long as the program, so copies of
    // them in the returned documents never dangle.
    std::string_view name;
    std::string_view english;
    std::string_view russian;
};

// In the key table's order. In the texts, `x` is a literal and *x* stands
// for a value of the user's.
constexpr Meaning kMeanings[] = {
    {"sB40",
     "The channel last used on 40 m: its code, 33 to 42 (0x21 to 0x2A)",
     "Канал, выбранный последним на 40 м: его код, от 33 до 42 (от 0x21 до 0x2A)"},
    {"sB80",
     "The channel last used on 80 m: its code, 17 to 26 (0x11 to 0x1A)",
     "Канал, выбранный последним на 80 м: его код, от 17 до 26 (от 0x11 до 0x1A)"},
    {"sB20",
     "The channel last used on 20 m: its code, 49 to 58 (0x31 to 0x3A)",
     "Канал, выбранный последним на 20 м: его код, от 49 до 58 (от 0x31 до 0x3A)"},
    {"Item",
     "The Windows program's port: its place in the list, 0 (COM1) to 12 (COM13), or `-1` for none; "
     "the Linux program does not read it",
     "Порт программы для Windows: его место в списке, от 0 (COM1) до 12 (COM13), или `-1` \u2014 никакого; "
     "программа для Linux его не читает"},
    {"iP",
     "The band on show: 14, 7 or 3",
     "Показываемый диапазон: 14, 7 или 3"},
    {"Label",
     "The label over the power button, up to six characters (empty gives F)",
     "Надпись над кнопкой питания, до шести знаков (пустая даёт F)"},
    {"Item1",
     "The reference crystal: 0 is 7200 kHz, 1 is 8000 kHz",
     "Опорный кварц: 0 \u2014 7200 кГц, 1 \u2014 8000 кГц"},
    {"Item2",
     "The decimal separator: 0 a point, 1 a comma",
     "Десятичный разделитель: 0 \u2014 точка, 1 \u2014 запятая"},
    {"Port",
     "The port by name: the Linux program's path (`/dev/ttyUSB0`), or a port typed in on Windows (`COM15`), "
     "which then comes before `Item`; each program ignores the other's and leaves it until it writes a port of "
     "its own",
     "Порт по имени: путь программы для Linux (`/dev/ttyUSB0`) или порт, набранный в Windows (`COM15`), "
     "который тогда важнее `Item`; каждая программа не замечает чужой и оставляет его, пока не запишет свой"},
    {"Rigctl",
     "The frequency service: a port (`4532`) on 127.0.0.1, or *ADDRESS*:*PORT* with an IPv4 address, `localhost` or "
     "IPv6 in brackets (`[::1]`); `0` or none turns it off",
     "Служба частоты: порт (`4532`) на 127.0.0.1 или *АДРЕС*:*ПОРТ* с адресом IPv4, `localhost` или IPv6 в скобках "
     "(`[::1]`); `0` или без ключа \u2014 выключена"},
    {"RigctlAllow",
     "Who may use the frequency service when it listens beyond loopback: addresses and ranges, IPv4 and IPv6, "
     "separated by commas or spaces (`192.168.1.0/24, fd00::/8, 10.0.0.7`); 127.0.0.1 and ::1 always may; none "
     "lets in anyone who reaches the port",
     "Кто может пользоваться службой частоты, когда она слушает не только петлевой адрес: адреса и диапазоны "
     "IPv4 и IPv6 через запятую или пробел (`192.168.1.0/24, fd00::/8, 10.0.0.7`); 127.0.0.1 и ::1 допускаются "
     "всегда; без ключа \u2014 любой, кто достучится до порта"},
    {"Web",
     "The Linux program's page for a phone: a port (`8532`) on 127.0.0.1, or *ADDRESS*:*PORT* as for `Rigctl`; "
     "`0` or none turns it off",
     "Страница программы для Linux для телефона: порт (`8532`) на 127.0.0.1 или *АДРЕС*:*ПОРТ*, как у `Rigctl`; "
     "`0` или без ключа \u2014 выключена"},
    {"Language",
     "`ru` or `en`; without it, the system's language (on Linux the first of `LANGUAGE`, `LC_ALL`, "
     "`LC_MESSAGES`, `LANG` that is set: `ru…` gives Russian, anything else English)",
     "`ru` или `en`; без ключа \u2014 язык системы (в Linux первая заданная из переменных `LANGUAGE`, `LC_ALL`, "
     "`LC_MESSAGES`, `LANG`: `ru…` \u2014 русский, иначе английский)"},
};

}  // namespace

// Joins the two tables by position: key k takes its texts from row k of kMeanings. A new key
// therefore needs a row at the same place in both. A mismatch compiles and shows only as a
// std::logic_error when this function is called.
std::vector<SettingsKeyDocument> settingsKeyDocuments() {
    const std::span<const SettingsKeyName> keys = settingsKeyNames();
    // Checked before the loop, which indexes kMeanings by the key table's size. With 13 meanings,
    // a 14th key would make the loop read past the array's end; a meaning without a key is caught
    // here too.
    if (keys.size() != std::size(kMeanings)) throw std::logic_error("a settings key without its meaning");
    std::vector<SettingsKeyDocument> documents;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // Equal sizes don't prove equal order. If the key table began with sB80, k = 0 would
        // compare it with sB40 and throw, naming sB80, rather than give one key another's text.
        if (keys[k].name != kMeanings[k].name) throw std::logic_error("settings keys out of order: " + std::string(keys[k].name));
        // Filled by position: name, English, Russian, writer. Both texts have the same type, so
        // swapping them would compile unnoticed.
        documents.push_back({keys[k].name, kMeanings[k].english, kMeanings[k].russian, keys[k].writer});
    }
    return documents;
}

}  // namespace tovirel

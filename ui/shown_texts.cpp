#include "ui/shown_texts.h"

#include <algorithm>

#include "link/serial_link.h"
#include "settings/settings_file.h"
#include "tuning/channel_plan.h"
#include "tuning/tuner_state.h"

namespace tovirel::ui {
namespace {

using enum ControlId;

// Panels draw a one-pixel bevel inside their edge.
constexpr int kPanelBevel = 1;
// A radio group's caption starts this far in, on the frame's top line.
constexpr int kGroupCaptionIndent = 8;
constexpr int kGroupCaptionRow = 15;

// A user's label at its longest: a call sign.
constexpr std::string_view kLongLabel = "UA3QRP";

void add(std::vector<ShownText>& texts, ControlId id, std::string_view text) {
    texts.push_back({id, TextPlace::Caption, 0, std::string(text)});
}

}  // namespace

std::vector<ShownText> shownTexts(std::span<const ListedPort> portList) {
    static_assert(kLongLabel.size() == kPowerLabelLength);
    std::vector<ShownText> texts;
    for (const ControlLayout& entry : mainWindowLayout()) {
        if (entry.id == MainForm) continue;
        if (!entry.caption.empty()) add(texts, entry.id, entry.caption);
        for (std::size_t i = 0; i < entry.items.size(); ++i) {
            texts.push_back({entry.id, TextPlace::Item, i, std::string(entry.items[i])});
        }
    }
    for (std::size_t i = 0; i < portList.size(); ++i) texts.push_back({PortBox, TextPlace::Item, i, portList[i].shown});
    for (BandNumber band : kBandsLowToHigh) {
        const auto captions = *bandCaptions(band);
        for (int k = 1; k <= kChannelsPerBand; ++k) add(texts, channelButton(k), captions[static_cast<std::size_t>(k - 1)]);
        for (int k = 1; k <= kChannelsPerBand; ++k) {
            const PlanEntry entry = *planLookup(band, *channelCodeFor(band, k));
            for (int separator = 0; separator < 2; ++separator) {
                add(texts, FrequencyDisplay, displayRule(entry.freqText, separator));
            }
        }
    }
    for (std::string_view caption : {powerOffCaption(), powerOnCaption()}) add(texts, PowerButton, caption);
    for (std::string_view caption : {portCaption(), portFailedCaption()}) add(texts, PortLabel, caption);
    for (ControlId id : {PowerLabel, PowerLabelEdit}) {
        add(texts, id, kDefaultLabel);
        add(texts, id, kLongLabel);
    }
    // The table's captions come first: drop their repeats.
    std::vector<ShownText> unique;
    for (ShownText& shown : texts) {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const ShownText& other) {
            return other.control == shown.control && other.place == shown.place && other.text == shown.text;
        });
        if (!seen) unique.push_back(std::move(shown));
    }
    return unique;
}

Rect textRoom(const ShownText& shown) {
    const ControlLayout& entry = layoutOf(shown.control);
    const Rect& at = entry.bounds;
    if (entry.kind == ControlKind::RadioGroup) {
        if (shown.place == TextPlace::Item) {
            const Rect item = radioItemBounds(shown.control, shown.item);
            return {at.left + item.left, at.top + item.top, item.width, item.height};
        }
        return {at.left + kGroupCaptionIndent, at.top, at.width - kGroupCaptionIndent, kGroupCaptionRow};
    }
    if (entry.kind != ControlKind::Label) return at;
    int right = layoutOf(entry.parent).bounds.width - kPanelBevel;
    for (const ControlLayout& other : mainWindowLayout()) {
        if (other.id == MainForm || other.id == entry.id || other.parent != entry.parent) continue;
        const bool sameRows = other.bounds.top < at.top + at.height && at.top < other.bounds.top + other.bounds.height;
        if (sameRows && other.bounds.left > at.left) right = std::min(right, other.bounds.left);
    }
    return {at.left, at.top, right - at.left, at.height};
}

}  // namespace tovirel::ui

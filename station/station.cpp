/*
 * Joins the settings file, the serial link, the tuning session and the network services behind one
 * object. load() puts the stored channels into the session and save() collects them again. The
 * link's reports come back through the PortView overrides and go on to the face, the journal and
 * the page. The settings are to be loaded before chooseServices(), which reads their keys, and
 * startServices() then acts on that choice. tellJournal() comes last, as it reaches only services
 * already running.
 */
#include "station/station.h"

#include <utility>

#include "i18n/i18n.h"
#include "web/web_setting.h"

namespace tovirel::station {
namespace {

// The display choices the settings keep.
DisplayChoices displayChoicesOf(const Settings& settings) {
    // The index comes from the settings and may lie outside the table: -1, for one, gives an empty
    // crystal text instead of a read out of bounds.
    const bool crystalChosen =
        settings.crystalIndex >= 0 && static_cast<std::size_t>(settings.crystalIndex) < kCrystalChoices.size();
    return {crystalChosen ? std::string(kCrystalChoices[static_cast<std::size_t>(settings.crystalIndex)]) : std::string(),
            settings.separatorIndex};
}

}  // namespace

Station::Station(SerialPort& port, SettingsStore& store, SettingsFormat format, SerialLink::Pause pause)
    : file_(store, format), link_(port, *this, std::move(pause)), session_(link_) {
    // The callback keeps this, which stays valid because a Station can be neither copied nor
    // moved.
    link_.onPortReady([this] { session_.sendAgain(); });
}

void Station::load() {
    settings_ = file_.load();
    TunerState& state = session_.state();
    state.ChanCode40 = settings_.channel40;
    state.ChanCode80 = settings_.channel80;
    state.ChanCode20 = settings_.channel20;
    state.Band = settings_.band;
    session_.setDisplayChoices(displayChoicesOf(settings_));
}

// Only the channels and the band come from the session; the other fields are written as settings_
// holds them.
void Station::save() {
    const TunerState& state = session_.state();
    settings_.channel40 = state.ChanCode40;
    settings_.channel80 = state.ChanCode80;
    settings_.channel20 = state.ChanCode20;
    settings_.band = state.Band;
    file_.save(settings_);
}

void Station::setLabel(std::string label) {
    if (label == settings_.label) return;
    settings_.label = std::move(label);
    if (page_) page_->changed();
}

bool Station::opensOnlyAChosenPort() const { return file_.format().ports == SettingsFormat::Ports::DevicePaths; }

std::optional<std::string> Station::portNamed(const std::optional<std::string>& named) const {
    if (named) return named;
    if (!settings_.portName.empty()) return settings_.portName;
    return std::nullopt;
}

PortOpening Station::openPort(std::string_view name) {
    // Set before the link is called: openPort() takes no name, and the link can learn it only
    // through portBoxText().
    portName_ = name;
    return link_.openPort();
}

PortOpening Station::openPortAtStart(std::string_view name) {
    portName_ = name;
    return link_.openPortAtStart();
}

void Station::reopenPort(std::string_view name) {
    portName_ = name;
    link_.reopenPort();
}

void Station::forgetPort() {
    portName_.clear();
    link_.forgetPort();
}

void Station::tick() { link_.tick(); }

void Station::showPortState(PortState state) {
    // The new state is stored before anyone is told. The face hears every report, even Open after
    // Open, while the page is told only of a real change.
    const PortState before = std::exchange(shownPortState_, state);
    if (face_ != nullptr) face_->showPortState(state);
    if (journal_ != nullptr) journal_->portStateChanged(before, state, portName_);
    if (state != before && page_) page_->changed();
}

void Station::showMessage(std::string_view text) {
    if (face_ != nullptr) face_->showMessage(text);
}

void Station::setTicking(bool on) {
    if (face_ != nullptr) face_->setTicking(on);
}

bool Station::chooseServices(const ServiceRequest& request, ServiceRole role, ServiceMakers makers) {
    role_ = role;
    makers_ = std::move(makers);
    const net::ListenSetting chosen =
        rigctl::chosenServiceSetting(request.rigctl, {settings_.rigctl, settings_.rigctlAllow});
    if (!chosen.problem.empty() && !toldProblem(chosen.problem, i18n::Msg::RigctlSettingOff)) return false;
    // A setting not understood has already ended the Unattended role above, so the default place
    // never hides a mistyped one.
    rigctlSetting_ = role == ServiceRole::Unattended ? net::enabledAtDefault(chosen, rigctl::kDefaultPort) : chosen;
    // Without a page maker the Web key is not looked at, so a bad value there raises no message.
    if (!makers_.page) return true;
    webSetting_ = web::chosenWebSetting(request.web, settings_.web);
    return webSetting_.problem.empty() || toldProblem(webSetting_.problem, i18n::Msg::WebSettingOff);
}

// When the frequency service ends the role, the page is not tried.
bool Station::startServices() { return startRigctl() && startPage(); }

bool Station::startRigctl() {
    if (!rigctlSetting_.enabled) return true;
    auto listener = makers_.rigctl(rig_);
    // The listener stays local until it listens, so a non-null rigctl_ means a running service; on
    // failure it is destroyed on return.
    if (const auto reason = listener->listen(rigctlSetting_)) {
        return toldNotListening(*reason, i18n::Msg::RigctlCouldNotStart);
    }
    rigctl_ = std::move(listener);
    const auto warning = rigctl::openToAnyoneWarning(rigctlSetting_, rigctl_->port());
    if (warning && face_ != nullptr) face_->warn(*warning);
    return true;
}

bool Station::startPage() {
    if (!webSetting_.enabled) return true;
    // The lambdas read the link's state and the label when called, so the page gets the values of
    // that moment.
    auto page = makers_.page(web::Station{session_, [this] { return link_.state(); }, [this] { return settings_.label; }});
    if (const auto reason = page->listen(webSetting_)) return toldNotListening(*reason, i18n::Msg::WebNotStarted);
    page_ = std::move(page);
    return true;
}

// Beside a window the service stays off and the window works on; serve ends.
bool Station::toldProblem(const std::string& problem, i18n::Msg besideWindow) {
    if (role_ == ServiceRole::Unattended) {
        showMessage(problem);
        return false;
    }
    showMessage(i18n::text(besideWindow, problem));
    return true;
}

bool Station::toldNotListening(const std::string& reason, i18n::Msg besideWindow) {
    if (role_ == ServiceRole::Unattended) {
        showMessage("tovirel serve: " + reason);
        return false;
    }
    showMessage(i18n::text(besideWindow, reason));
    return true;
}

std::string Station::rigctlPlace() const {
    if (!rigctl_) return {};
    return net::listenPlace(rigctlSetting_.host, rigctl_->port());
}

std::vector<std::string> Station::pageAddresses() const {
    if (!page_) return {};
    return page_->addresses();
}

void Station::tellJournal(Journal& journal) {
    journal_ = &journal;
    // Told before the journal becomes an observer, so that its baseline stands before the first
    // change arrives.
    journal.started(session_, rigctlPlace(), portName_, link_.state());
    session_.addObserver(journal);
    if (rigctl_) rigctl_->tellJournal(journal);
    if (page_) page_->tellJournal(journal);
}

}  // namespace tovirel::station

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_link.h"
#include "rigctl/listener.h"
#include "rigctl/protocol.h"
#include "rigctl/service_setting.h"
#include "settings/settings_file.h"
#include "tuning/session.h"
#include "web/page_server.h"

namespace tovirel::station {

// What the station tells a journal besides its services' own hooks; from
// tellJournal on, it also hears each change of the session. A journal
// outlives the station that tells it.
class Journal : public rigctl::ServiceJournal, public web::TapJournal, public SessionObserver {
public:
    // The service's place and the port, and what stands on show now: only
    // what changes after is news.
    virtual void started(const Session& session, std::string_view rigctlPlace, const std::string& portName,
                         PortState port) = 0;
    virtual void portStateChanged(PortState before, PortState now, const std::string& portName) = 0;

protected:
    ~Journal() = default;
};

// What a front-end shows of what the station reports.
class Face {
public:
    // The windows show it in a box that waits its turn, serve on its error stream.
    virtual void showMessage(std::string_view text) = 0;
    // A warning that needs no answer: the Linux program, which has one,
    // says it on its error stream.
    virtual void warn(std::string_view text) { showMessage(text); }
    // The window's port labels.
    virtual void showPortState(PortState state) = 0;
    // While on, Station::tick is to run about once a second.
    virtual void setTicking(bool on) = 0;

protected:
    ~Face() = default;
};

// How the services stand to the front-end.
enum class ServiceRole {
    // Beside a window: off unless asked for; a problem is told and the
    // window works on without that service.
    BesideWindow,
    // Serving is the whole job: the frequency service listens at its default
    // place unless told otherwise, and a problem ends the program.
    Unattended,
};

// What this run's command line asks of the services, over the settings' keys.
struct ServiceRequest {
    rigctl::ServiceOptions rigctl;
    std::optional<net::ListenOption> web;
};

// What only the front-end's system has.
struct ServiceMakers {
    std::function<std::unique_ptr<rigctl::Listener>(rigctl::Rig&)> rigctl;
    // Made only when a page is asked for; empty where there is no page.
    std::function<std::unique_ptr<web::PageServer>(const web::Station&)> page;
};

// One board on one port: the settings file, the tuning session every
// front-end shares, the port and its watcher, and the services on the
// session (the rigctld-compatible one and, where the front-end has one,
// the phone's page), started by one set of rules. It knows no window and
// no system: the front-end hands it the port, the settings' store, its
// face and what makes the services, and draws what it reports.
class Station : private PortView {
public:
    Station(SerialPort& port, SettingsStore& store, SettingsFormat format, SerialLink::Pause pause = holdLineState);
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Where what the station reports is shown from now on; nowhere without one.
    void showOn(Face* face) { face_ = face; }

    // The settings: load puts the channels, the band and the display
    // choices into the session; save takes them back. The front-end keeps
    // its own choices in settings() before a save. Save throws
    // SettingsWriteError.
    void load();
    void save();
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    // The label over the power button, which the page shows too: a new one
    // is news to the open pages.
    void setLabel(std::string label);
    // After a load whose file could not be read: the error box's text.
    std::optional<std::string> readProblem() const { return file_.readProblem(); }
    // Where only a chosen port is opened (the Linux program: the first port
    // present may be the console), nothing is tried without one.
    bool opensOnlyAChosenPort() const;

    Session& session() { return session_; }

    // The port named (on the command line), else the one the settings
    // keep; none when neither names one.
    std::optional<std::string> portNamed(const std::optional<std::string>& named) const;
    // Opens the port for the board; what goes wrong is told once.
    PortOpening openPort(std::string_view name);
    // The same at start: the board then gets the word on show at once, or
    // as soon as the port is found.
    PortOpening openPortAtStart(std::string_view name);
    // Another port chosen: closed and opened without sending.
    void reopenPort(std::string_view name);
    // Nothing chosen: the port is closed and not looked for.
    void forgetPort();
    // About once a second while the face ticks.
    void tick();
    LineProblem::Kind lastLineProblem() const { return link_.lastLineProblem(); }

    // Where the services are to listen, this run's options over the keys;
    // the page only where the front-end makes one. A setting not
    // understood is told; false when the role ends on it.
    bool chooseServices(const ServiceRequest& request, ServiceRole role, ServiceMakers makers);
    // Starts the services chosen, the page only when one is asked for; false
    // when one cannot listen and the role ends on it. A service open to
    // anyone who reaches it says so.
    bool startServices();
    // Both at once.
    bool startServices(const ServiceRequest& request, ServiceRole role, ServiceMakers makers) {
        return chooseServices(request, role, std::move(makers)) && startServices();
    }
    // The frequency service's place ("127.0.0.1:4532"); empty while it is off.
    std::string rigctlPlace() const;
    // Where to open the page; none while there is no page.
    std::vector<std::string> pageAddresses() const;
    bool pageBeyondLoopback() const { return page_ && webSetting_.host.beyondLoopback(); }
    // From now on the journal hears of the clients, the changes they make
    // and the port; it starts with the place and the port.
    void tellJournal(Journal& journal);

private:
    // PortView
    std::string portBoxText() const override { return portName_; }
    void showPortState(PortState state) override;
    void showMessage(std::string_view text) override;
    void setTicking(bool on) override;

    // A setting not understood, and a service that cannot listen, told as
    // the role tells them; false when the program is to end.
    bool toldProblem(const std::string& problem, i18n::Msg besideWindow);
    bool toldNotListening(const std::string& reason, i18n::Msg besideWindow);
    bool startRigctl();
    bool startPage();

    SettingsFile file_;
    SerialLink link_;
    Session session_;
    Settings settings_;
    std::string portName_;
    PortState shownPortState_ = PortState::NotChosen;
    Face* face_ = nullptr;
    Journal* journal_ = nullptr;
    ServiceRole role_ = ServiceRole::BesideWindow;
    ServiceMakers makers_;
    net::ListenSetting rigctlSetting_;
    net::ListenSetting webSetting_;
    rigctl::SessionRig rig_{session_};
    // Last, so that they go first: their clients are let go while the session stands.
    std::unique_ptr<rigctl::Listener> rigctl_;
    std::unique_ptr<web::PageServer> page_;
};

}  // namespace tovirel::station

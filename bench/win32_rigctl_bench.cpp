// Prints the time of one `f` round trip on loopback to the Windows frequency
// service (socket events through a window's message queue, as in the
// program), beside the same round trip to a bare echo server in this run,
// and their ratio: the cost of the service over the network itself.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "rigctl/protocol.h"
#include "win32/rigctl_listener.h"

namespace {

using namespace tovirel;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

constexpr int kRoundTrips = 3000;
constexpr UINT kSocketMessage = WM_APP + 1;

// A radio that is always on 7.074 MHz: the service's own work, not the
// session's, is what is timed.
class FixedRig : public rigctl::Rig {
public:
    std::optional<std::int64_t> frequencyHz() const override { return 7'074'000; }
    Session::Tuning tuneTo(std::int64_t) override { return Session::Tuning::Sent; }
    OperatingMode mode() const override { return {"LSB", 2400}; }
    void setMode(std::string_view, int) override {}
    bool poweredOn() const override { return true; }
    bool setPower(bool) override { return true; }
    std::vector<FrequencyRange> receiveRanges() const override { return {}; }
};

win32::RigctlListener* gListener = nullptr;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kSocketMessage || gListener == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    gListener->onSocketEvent(wParam, lParam);
    return 0;
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The median of kRoundTrips `f` exchanges, in microseconds; negative when the
// server did not answer.
double medianRoundTrip(std::uint16_t port) {
    const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in address = loopback(port);
    const BOOL noDelay = TRUE;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
    std::vector<double> times;
    char buffer[64];
    for (int trip = 0; trip < kRoundTrips; ++trip) {
        const auto start = Clock::now();
        send(client, "f\n", 2, 0);
        if (recv(client, buffer, sizeof buffer, 0) <= 0) break;
        times.push_back(Micros(Clock::now() - start).count());
    }
    closesocket(client);
    if (times.size() != kRoundTrips) return -1;
    std::nth_element(times.begin(), times.begin() + kRoundTrips / 2, times.end());
    return times[kRoundTrips / 2];
}

// Answers every read with the same bytes, on a thread of its own.
std::uint16_t startEchoServer(std::thread& server) {
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = loopback(0);
    int length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    server = std::thread([listener] {
        const SOCKET client = accept(listener, nullptr, nullptr);
        const BOOL noDelay = TRUE;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
        char buffer[64];
        for (int received; (received = recv(client, buffer, sizeof buffer, 0)) > 0;) send(client, buffer, received, 0);
        closesocket(client);
        closesocket(listener);
    });
    return ntohs(address.sin_port);
}

}  // namespace

int main() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;

    std::thread echo;
    const double echoMicros = medianRoundTrip(startEchoServer(echo));
    echo.join();

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"RigctlBench";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowW(L"RigctlBench", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      windowClass.hInstance, nullptr);
    FixedRig rig;
    win32::RigctlListener service(rig, window, kSocketMessage);
    gListener = &service;
    if (const auto reason = service.listen(net::ListenHost{}, 0)) {
        std::printf("frequency service: %s\n", reason->c_str());
        return 1;
    }
    std::atomic<double> serviceMicros = 0;
    const DWORD mainThread = GetCurrentThreadId();
    std::thread client([&] {
        serviceMicros = medianRoundTrip(service.port());
        PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
    });
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    client.join();
    gListener = nullptr;

    if (echoMicros <= 0 || serviceMicros <= 0) {
        std::printf("a round trip failed\n");
        return 1;
    }
    std::printf("f round trip on loopback, median of %d: frequency service %.1f us, bare echo server %.1f us, "
                "ratio %.2f\n",
                kRoundTrips, serviceMicros.load(), echoMicros, serviceMicros.load() / echoMicros);
    WSACleanup();
    return 0;
}

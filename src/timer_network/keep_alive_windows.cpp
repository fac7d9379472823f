#include "timer_network/keep_alive.h"

// winsock2.h first: mstcpip.h uses its types without including it.
#include <winsock2.h>

#include <mstcpip.h>

namespace vireth {

bool SetKeepAliveTiming(qintptr socketDescriptor) {
    // Windows sends as many probes as it is configured to (ten by default) at the given interval.
    tcp_keepalive settings{};
    settings.onoff = 1;
    settings.keepalivetime = KeepAliveIdleSeconds * 1000;
    settings.keepaliveinterval = KeepAliveIntervalSeconds * 1000;
    DWORD returned = 0;
    return WSAIoctl(static_cast<SOCKET>(socketDescriptor), SIO_KEEPALIVE_VALS, &settings, sizeof settings,
                    nullptr, 0, &returned, nullptr, nullptr) == 0;
}

} // namespace vireth

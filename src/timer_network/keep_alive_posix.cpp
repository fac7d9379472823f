/*
 * Turns on keep-alive for a socket and sets its timing through setsockopt, succeeding only if
 * every call made succeeds.
 */
#include "timer_network/keep_alive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace vireth {

bool SetKeepAliveTiming(qintptr socketDescriptor) {
    const int fd = static_cast<int>(socketDescriptor);
    const int on = 1;
    bool ok = ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0;
#ifdef TCP_KEEPIDLE
    // The call stands before && ok so that it runs even after an earlier refusal.
    ok = ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &KeepAliveIdleSeconds, sizeof(int)) == 0 && ok;
#endif
    ok = ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &KeepAliveIntervalSeconds, sizeof(int)) == 0 && ok;
    ok = ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &KeepAliveProbes, sizeof(int)) == 0 && ok;
    return ok;
}

} // namespace vireth

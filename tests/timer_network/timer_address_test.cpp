// The converter's address as the operator types it: what is refused (and why) before anything is
// connected, and how a link is named in the logs.

#include "timer_network/timer_address.h"

#include <gtest/gtest.h>

namespace vireth {
namespace {

// Each expected problem is only a fragment looked up with contains, so the wording around it can
// change without breaking a row. An accepted pair must give an entirely empty text.
TEST(TimerAddress, HostsAndPortsAcceptedOrRefusedWithTheReason) {
    struct Case {
        const char *host;
        int port;
        const char *problem; // a part of the reason; nullptr: accepted
    };
    const Case cases[] = {
        {"192.168.1.50", 4001, nullptr},
        {"nport-ring1", 1, nullptr},
        {"timer.show.example", 65535, nullptr},
        {"converter.local.", 4001, nullptr},
        {"::1", 4001, nullptr},
        {"fe80::1%eth0", 4001, nullptr},
        {"", 4001, "No host"},
        {"   ", 4001, "No host"},
        {"tcp://192.168.1.50", 4001, "without \"tcp://\""},
        {"192.168.1.50 ", 4001, "no spaces"},
        {"timer desk", 4001, "no spaces"},
        {"timer!", 4001, "not a host name"},
        {"-timer", 4001, "not a host name"},
        {"a..b", 4001, "not a host name"},
        {"192.168.1.50:4001", 4001, "not a host name"},
        {"192.168.1.50", 0, "from 1 to 65535"},
        {"192.168.1.50", 65536, "from 1 to 65535"},
        {"192.168.1.50", -1, "from 1 to 65535"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.host << "\" " << c.port);
        const QString problem = TimerAddressProblem(QString::fromUtf8(c.host), c.port);
        if (c.problem) {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        }
    }
}

TEST(TimerAddress, PortFieldTakesOnlyANumberInRange) {
    const struct {
        const char *text;
        // Zero can stand for a refusal because port 0 is itself out of range.
        int port; // 0: refused
    } cases[] = {{"4001", 4001}, {" 23 ", 23}, {"65535", 65535}, {"0", 0},   {"65536", 0},
                 {"", 0},        {"40O1", 0},  {"-5", 0},        {"0x10", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts outside the accepted range, so a call that reports no problem but leaves port
        // unwritten fails the comparison below.
        int port = -1;
        const QString problem = TimerPortProblem(QString::fromUtf8(c.text), port);
        EXPECT_EQ(problem.isEmpty(), c.port != 0);
        if (c.port != 0) {
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(TimerAddress, ToolArgumentSplitsHostAndPortAndNamesTheLinkBack) {
    const struct {
        const char *text;
        const char *host; // nullptr: refused
        int port;
    } cases[] = {
        {"127.0.0.1:4001", "127.0.0.1", 4001},
        {"converter:23", "converter", 23},
        {"[::1]:4001", "::1", 4001},
        {"127.0.0.1", nullptr, 0},
        {"::1:4001", nullptr, 0},
        {"[::1]4001", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {"127.0.0.1:70000", nullptr, 0},
        {":4001", nullptr, 0},
        {"tcp://127.0.0.1:4001", nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TimerAddress address;
        const QString problem = ParseTimerAddress(QString::fromUtf8(c.text), address);
        if (!c.host) {
            EXPECT_FALSE(problem.isEmpty());
            // After a refusal the contents of address are left unchecked.
            continue;
        }
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        EXPECT_EQ(address.host, QString::fromUtf8(c.host));
        EXPECT_EQ(address.port, c.port);
        // The round trip must restore the typed text exactly: "[::1]:4001" is split into host
        // "::1" without brackets, and naming the link puts them back.
        EXPECT_EQ(TimerAddressText(address.host, address.port), QString::fromUtf8(c.text));
    }
}

} // namespace
} // namespace vireth

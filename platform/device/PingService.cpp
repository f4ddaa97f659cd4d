/*
 * Sends ICMP echoes without blocking and turns the answers into finished Ping objects. A ping that
 * cannot be sent is failed inside start and returned already done; the others get a socket of
 * their own and an entry in inFlight_. Each update drains those sockets, finishes or fails the
 * pings, then closes and drops the entries that are done. The caller and the entry share the Ping,
 * so the result shows up in the object the caller holds.
 */
#include "platform/device/PingService.h"

#include "platform/core/Log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fl {
namespace {

// Wall-clock time, because it is subtracted from the kernel's receive stamps, which use the same
// clock.
long long realtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

} // namespace

PingService::PingService(PingSettings settings) : settings_(std::move(settings)) {}

// The list owns the sockets: a descriptor is closed here or when update drops its entry, never
// both.
PingService::~PingService() {
    for (auto& f : inFlight_) close(f.fd);
}

std::shared_ptr<Ping> PingService::start(const std::string& ip) {
    auto ping = std::make_shared<Ping>(ip);
    in_addr addr{};
    if (inet_pton(AF_INET, ip.c_str(), &addr) != 1) {
        Log::info("ping: \"" + ip + "\" is not an IPv4 address");
        ping->fail("not an IPv4 address");
        return ping;
    }
    if (settings_.loopbackOnly && (ntohl(addr.s_addr) >> 24) != 127) {
        Log::info("ping: " + ip + " refused: this run pings loopback addresses (127.0.0.0/8) only");
        ping->fail("refused");
        return ping;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        const std::string why = std::strerror(errno);
        // The log line appears once per service, while every ping still carries the reason.
        if (!unavailableLogged_)
            Log::info("ping: unavailable: this system refuses unprivileged ICMP echo sockets (" +
                      why + "; the user's group must be within net.ipv4.ping_group_range)");
        unavailableLogged_ = true;
        ping->fail("unavailable: " + why);
        return ping;
    }
    const int on = 1;
    // Asks the kernel to stamp each datagram on arrival, so time spent waiting for the next update
    // is not counted.
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = addr;
    icmphdr echo{};
    echo.type = ICMP_ECHO;
    echo.un.echo.sequence = htons(++sequence_);
    // The kernel fills in the identifier and the checksum of a datagram ICMP socket. Connected,
    // so an unreachable or refusing host comes back as an error on the socket.
    const long long sent = realtimeNs();
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
        send(fd, &echo, sizeof echo, 0) != static_cast<ssize_t>(sizeof echo)) {
        // The error text is taken before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        close(fd);
        Log::info("ping: " + ip + " failed: " + why);
        ping->fail(why);
        return ping;
    }
    // Two clocks are kept: the steady one measures the timeout and is immune to clock changes, the
    // real-time one measures the round trip.
    inFlight_.push_back({ping, fd, sequence_, std::chrono::steady_clock::now(), sent});
    return ping;
}

void PingService::update(World&) {
    if (inFlight_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    for (auto& f : inFlight_) {
        for (;;) {
            unsigned char buf[256];
            alignas(cmsghdr) unsigned char control[128];
            iovec iov{buf, sizeof buf};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = recvmsg(f.fd, &msg, 0);
            if (n < 0) {
                // The socket is empty for now; the ping stays in flight unless the timeout below
                // ends it.
                if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                if (errno == EINTR) continue;
                f.ping->fail(std::strerror(errno));
                break;
            }
            if (n < static_cast<ssize_t>(sizeof(icmphdr))) continue;
            icmphdr reply;
            std::memcpy(&reply, buf, sizeof reply);
            // A datagram that is not the reply to this echo is skipped and the next one is read.
            if (reply.type != ICMP_ECHOREPLY || ntohs(reply.un.echo.sequence) != f.sequence)
                continue;
            // Used only when the message carries no kernel stamp.
            long long received = realtimeNs();
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec ts;
                    std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
                    received = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
                }
            // Nanoseconds are cut to whole milliseconds: 23,900,000 gives 23.
            f.ping->finish(static_cast<int>((received - f.sentNs) / 1000000));
            break;
        }
        // Checked after the socket is drained, so a reply already queued during a long frame still
        // counts.
        if (!f.ping->isDone() &&
            std::chrono::duration<double>(now - f.given).count() > settings_.replyTimeout)
            f.ping->fail("no reply");
    }
    std::erase_if(inFlight_, [](const InFlight& f) {
        if (!f.ping->isDone()) return false;
        close(f.fd);
        return true;
    });
}

} // namespace fl

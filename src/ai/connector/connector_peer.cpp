/*
 * Identifies the far end of a loopback TCP connection by asking the kernel, over netlink, which
 * user id owns that socket, and joins the answer to the address as a text key. connectorPeerKey
 * calls loopbackPeerUser, where a failed step, from an address that isn't IPv4 to a missing reply,
 * gives no user, which the key shows as "?". Each look-up opens its own netlink socket and closes
 * it on return, so nothing is kept between calls.
 */
#include "ai/connector/connector_peer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace tuvo {

namespace {

class NetlinkSocket {
public:
  NetlinkSocket() : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
  ~NetlinkSocket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  NetlinkSocket(const NetlinkSocket &) = delete;
  NetlinkSocket &operator=(const NetlinkSocket &) = delete;
  [[nodiscard]] int fd() const { return m_fd; }

private:
  int m_fd;
};

}  // namespace

std::optional<quint32> loopbackPeerUser(const QTcpSocket &socket) {
  bool ok = false;
  const quint32 peer = socket.peerAddress().toIPv4Address(&ok);
  bool okLocal = false;
  const quint32 local = socket.localAddress().toIPv4Address(&okLocal);
  if (!ok || !okLocal) return std::nullopt;
  NetlinkSocket link;
  if (link.fd() < 0) return std::nullopt;
  // One exact look-up of the far end's socket: its source is our peer, its destination us.
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0U;
  message.request.id.idiag_sport = htons(socket.peerPort());
  message.request.id.idiag_dport = htons(socket.localPort());
  message.request.id.idiag_src[0] = htonl(peer);
  message.request.id.idiag_dst[0] = htonl(local);
  // The kernel's cookie for the socket isn't known here, so the match rests on addresses and ports
  // alone.
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(link.fd(), &message, sizeof message, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0)
    return std::nullopt;
  alignas(nlmsghdr) char answer[1024];
  // MSG_DONTWAIT keeps the calling thread from blocking: with no reply queued, recv gives -1 and
  // the length check ends the look-up.
  const ssize_t length = ::recv(link.fd(), answer, sizeof answer, MSG_DONTWAIT);
  if (length < ssize_t(NLMSG_LENGTH(sizeof(inet_diag_msg)))) {
    // The kernel answers at once; nothing there means it does not answer at all.
    return std::nullopt;
  }
  const auto *header = reinterpret_cast<const nlmsghdr *>(answer);
  // An error reply that echoes the request can be long enough to pass the length check, so the
  // type is tested before the payload is read.
  if (!NLMSG_OK(header, quint32(length)) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY) return std::nullopt;
  inet_diag_msg found;
  std::memcpy(&found, NLMSG_DATA(header), sizeof found);
  return found.idiag_uid;
}

QString connectorPeerKey(const QTcpSocket &socket) {
  const std::optional<quint32> user = loopbackPeerUser(socket);
  return socket.peerAddress().toString() + u'/' + (user ? QString::number(*user) : QStringLiteral("?"));
}

}  // namespace tuvo

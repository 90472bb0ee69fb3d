#pragma once

// Who is at the other end of a loopback connection. Every local program reaches the
// connector from a 127.x address, most from 127.0.0.1, so the address alone cannot tell one
// from another; the user that owns the connecting socket can, and it is what the kernel
// vouches for.
#include <QString>

#include <optional>

class QTcpSocket;

namespace tuvo {

// The user id owning the socket at the far end of this IPv4 connection on this machine, or
// none when the kernel does not say.
[[nodiscard]] std::optional<quint32> loopbackPeerUser(const QTcpSocket &socket);
// The address and the owning user ("127.0.0.1/1000"; "127.0.0.1/?" when the user is unknown).
[[nodiscard]] QString connectorPeerKey(const QTcpSocket &socket);

}  // namespace tuvo

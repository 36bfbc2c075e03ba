// What a caller on a Unix stream socket has been sent and not yet read. Such a socket
// gives the sender back a write's room only once the whole write has been read, so
// neither a write going through nor the sender's queue shows a slow reader reading a
// long line; the reader's own queue does, byte by byte.
#pragma once

namespace platform {

// The bytes waiting unread at the peer of the Unix stream socket `fd`, or -1 where the
// kernel does not say (no socket diagnostics, no peer).
long unread_by_peer(int fd);

}  // namespace platform

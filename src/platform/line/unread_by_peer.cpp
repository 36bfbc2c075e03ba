// Asked of the kernel's socket diagnostics: first the peer of our socket, then the
// peer's receive queue, which counts what is left of a partly read write.
#include "platform/line/unread_by_peer.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/os/unique_fd.h"

namespace platform {
namespace {

// The attribute `wanted` of the socket numbered `inode`, copied into `out`.
bool ask(int diag, std::uint32_t inode, std::uint32_t show, unsigned short wanted, void* out,
         std::size_t size) {
  struct {
    nlmsghdr header;
    unix_diag_req request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = AF_UNIX;
  message.request.udiag_states = ~0u;
  message.request.udiag_ino = inode;
  message.request.udiag_show = show;
  message.request.udiag_cookie[0] = message.request.udiag_cookie[1] = ~0u;
  while (::send(diag, &message, sizeof message, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // The kernel answers within the send, so the answer is waiting or there is none.
  alignas(nlmsghdr) char reply[1024];
  ssize_t got;
  while ((got = ::recv(diag, reply, sizeof reply, MSG_DONTWAIT)) < 0) {
    if (errno != EINTR) return false;
  }
  const auto* header = reinterpret_cast<const nlmsghdr*>(reply);
  if (!NLMSG_OK(header, static_cast<unsigned>(got)) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
    return false;
  const auto* found = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
  if (found->udiag_ino != inode) return false;
  int left = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *found));
  for (auto* attribute = reinterpret_cast<const rtattr*>(found + 1); RTA_OK(attribute, left);
       attribute = RTA_NEXT(attribute, left)) {
    if (attribute->rta_type == wanted && RTA_PAYLOAD(attribute) >= size) {
      std::memcpy(out, RTA_DATA(attribute), size);
      return true;
    }
  }
  return false;
}

}  // namespace

long unread_by_peer(int fd) {
  struct stat own {};
  if (::fstat(fd, &own) < 0) return -1;
  const UniqueFd diag(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!diag) return -1;
  std::uint32_t peer = 0;
  if (!ask(diag.get(), static_cast<std::uint32_t>(own.st_ino), UDIAG_SHOW_PEER, UNIX_DIAG_PEER, &peer,
           sizeof peer) ||
      peer == 0)
    return -1;
  unix_diag_rqlen queues{};
  if (!ask(diag.get(), peer, UDIAG_SHOW_RQLEN, UNIX_DIAG_RQLEN, &queues, sizeof queues)) return -1;
  return queues.udiag_rqueue;
}

}  // namespace platform

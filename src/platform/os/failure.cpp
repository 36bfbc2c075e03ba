// errno values mapped onto the door's failure codes; whatever is not told apart is 75.
#include "platform/os/failure.h"

#include <cerrno>
#include <cstring>

namespace platform {

int failure_code_for_errno(int err) {
  switch (err) {
    case ENOENT:
      return failure_file_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EAGAIN:  // a lock held by another node
      return failure_permission;
    case ENAMETOOLONG:
    case EISDIR:
    case EINVAL:
    case ELOOP:
    case EILSEQ:
      return failure_bad_file_name;
    case ENOTDIR:
      return failure_path_not_found;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return failure_disk_full;
    case EIO:
    case ENXIO:
    case ENODEV:
      return failure_device_unavailable;
    default:
      return failure_general_io;
  }
}

void throw_errno(int err, const std::string& what, std::source_location where) {
  throw RuntimeFailure(failure_code_for_errno(err), what + ": " + std::strerror(err), where);
}

}  // namespace platform

// Where the BinkleyTerm-style outbound (FTS-5005) keeps what is queued for one node:
// the outbound given for our own zone, a sibling "outbound.zzz" for another zone,
// and "NNNNnnnn.pnt/" below it for a point. Pure: only names, no file is touched.
#pragma once

#include <string>

#include "tools/league/ftn_address.h"

namespace league {

struct BsoPaths {
  std::string folder;  // the folder that holds the node's flow files
  std::string flo;     // the normal-flavour file attach list
  std::string bsy;     // the busy flag a mailer holds while in session with the node
};

// `outbound` is the outbound of `own_zone` in the target's domain, without a slash
// at its end.
BsoPaths bso_paths(const std::string& outbound, unsigned own_zone, const FtnAddress& target);

// The flow line that sends `path` (absolute) and removes it once sent.
std::string flo_line_sending_and_removing(const std::string& path);

// An 8.3 name for a file of ours, from the net and node in hex: 0001006D.DLS.
std::string node_file_name(const FtnAddress& address, const std::string& extension);

}  // namespace league

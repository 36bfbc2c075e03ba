// Names in the BinkleyTerm-style outbound.
#include "tools/league/bso_path.h"

#include <cstdio>

namespace league {
namespace {

std::string hex(unsigned value, int digits, bool upper) {
  // `digits` is the least width: shorter values get zeros in front, longer ones are not cut.
  char text[16];
  std::snprintf(text, sizeof text, upper ? "%0*X" : "%0*x", digits, value);
  return text;
}

}  // namespace

BsoPaths bso_paths(const std::string& outbound, unsigned own_zone, const FtnAddress& target) {
  std::string folder = outbound;
  // From zone 1, a node in zone 2 is kept under "outbound.002".
  if (target.zone != own_zone) folder += "." + hex(target.zone, 3, false);
  std::string stem = hex(target.net, 4, false) + hex(target.node, 4, false);
  if (target.point != 0) {
    // Point 5 of net 1, node 109 gets the folder 0001006d.pnt and the flow file 00000005.flo in
    // it.
    folder += "/" + stem + ".pnt";
    stem = "0000" + hex(target.point, 4, false);
  }
  return BsoPaths{folder, folder + "/" + stem + ".flo", folder + "/" + stem + ".bsy"};
}

std::string flo_line_sending_and_removing(const std::string& path) {
  return "^" + path;
}

std::string node_file_name(const FtnAddress& address, const std::string& extension) {
  return hex(address.net, 4, true) + hex(address.node, 4, true) + "." + extension;
}

}  // namespace league

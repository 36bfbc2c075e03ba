// The rig's view of the local screen as text.
#include "support/term_rig.h"

namespace fakes {

std::string TermRig::screen_text(int from, int to) const {
  std::string text;
  for (int r = from; r <= to; ++r) {
    std::string row = screen.row_text(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    text += row;
    text += '\n';
  }
  return text;
}

}  // namespace fakes

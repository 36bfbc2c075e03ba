// The caller's "l": the table's history as lines to show, from whoever keeps it. The
// panel offers the command only when there is one.
#pragma once

#include <string>
#include <vector>

namespace table {

class HistoryView {
 public:
  virtual ~HistoryView() = default;
  virtual std::vector<std::string> history_lines() = 0;
};

}  // namespace table

// The names the history keeps, which tools and scripts read back.
#include "table/throw_recorder.h"

namespace table {

const char* made_name(Made made) {
  switch (made) {
    case Made::natural:
      return "natural";
    case Made::craps:
      return "craps";
    case Made::point_set:
      return "point set";
    case Made::point_made:
      return "point made";
    case Made::seven_out:
      return "seven-out";
    case Made::nothing:
      break;
  }
  return "none";
}

const char* result_name(Result result) {
  switch (result) {
    case Result::won:
      return "won";
    case Result::stand_off:
      return "stand-off";
    case Result::lost:
      break;
  }
  return "lost";
}

}  // namespace table

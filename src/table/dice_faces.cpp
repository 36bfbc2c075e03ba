// The seven row strings and the rows of each face. The bytes are code page 437 and go
// to the caller untranslated: DA BF C0 D9 are the corners, C4 and B3 the lines.
#include "table/dice_faces.h"

#include <array>
#include <cassert>
#include <string>

#include "table/table_output.h"

namespace table {
namespace {

constexpr std::string_view top = " \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr std::string_view blank = " \xB3       \xB3";
constexpr std::string_view centre = " \xB3   *   \xB3";
constexpr std::string_view left = " \xB3 *     \xB3";
constexpr std::string_view right = " \xB3     * \xB3";
constexpr std::string_view pair = " \xB3 *   * \xB3";
constexpr std::string_view bottom = " \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";

using Middle = std::array<std::string_view, 3>;
constexpr std::array<Middle, 6> middles{{
    {blank, centre, blank},
    {left, blank, right},
    {left, centre, right},
    {pair, blank, pair},
    {pair, centre, pair},
    {pair, pair, pair},
}};

static_assert(top.size() == 10 && blank.size() == 10 && centre.size() == 10 && left.size() == 10 &&
              right.size() == 10 && pair.size() == 10 && bottom.size() == 10);

void draw_row(term::Talk& talk, term::Colour colour, std::string_view indent, std::string_view row) {
  // Every shown line falls back to yellow, so the colour is chosen again for each row.
  show(talk, colour, std::string(indent) + std::string(row));
}

}  // namespace

void draw_face(term::Talk& talk, std::int16_t face, term::Colour colour, std::string_view indent) {
  assert(face >= 1 && face <= 6);
  draw_row(talk, colour, indent, top);
  for (std::string_view row : middles[static_cast<std::size_t>(face - 1)])
    draw_row(talk, colour, indent, row);
  draw_row(talk, colour, indent, bottom);
}

}  // namespace table

// A strict reader of JSON text for checking what a tool prints: it accepts only what
// the JSON grammar allows (no trailing commas, no bare control codes, valid UTF-8,
// escapes decoded, surrogate pairs joined) and says where the text first goes wrong.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace json {

struct Value;
using Array = std::vector<Value>;
using Object = std::map<std::string, Value>;

struct Value {
  // null, a boolean, a number, a string (UTF-8), an array or an object.
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> v;

  bool is_string() const { return std::holds_alternative<std::string>(v); }
  bool is_number() const { return std::holds_alternative<double>(v); }
  const std::string& string() const { return std::get<std::string>(v); }
  double number() const { return std::get<double>(v); }
  const Array* array() const;
  const Object* object() const;
};

// The value of the whole text; throws std::runtime_error naming the offset of the
// first fault.
Value parse(std::string_view text);

}  // namespace json

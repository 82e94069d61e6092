// Rows of a test table found by the name that says what they prove, so that
// a row added or moved above them changes nothing.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

// The row of rows whose name is name; throws, failing the test, when none is.
template <class Rows>
const auto& RowNamed(const Rows& rows, std::string_view name) {
  for (const auto& row : rows) {
    if (name == row.name) return row;
  }
  throw std::invalid_argument("no row named " + std::string(name));
}

}  // namespace testing_support

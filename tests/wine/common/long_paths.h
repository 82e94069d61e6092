// Folders whose paths are longer than MAX_PATH, for the tests of long paths.
#pragma once

#include <string>

namespace wine_tests {

// Folders made one in the other under parent, through the \\?\ form so that
// making them does not depend on what is tested, until the innermost's path
// has 300 characters or more: that path; empty when a folder was neither made
// nor there already.
std::wstring MakeLongFolder(const std::wstring& parent);

}  // namespace wine_tests

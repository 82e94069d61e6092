// Helpers the desktop tests share: catching a failure and the documented
// errors; the scratch folder and COM class registrations that undo themselves
// are those of all the Wine tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "class_registration.h"
#include "documented_errors.h"
#include "folders.h"
#include "platform/automation.h"
#include "platform/win32/wide_text.h"

namespace desktop_tests {

// The failure body raises; a test failure when it raises none.
template <class Body>
platform::Failure FailureOf(Body&& body) {
  try {
    body();
  } catch (const platform::Failure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure was raised";
  return platform::Failure(0, u"(no failure)");
}

// The failure a documented error is, and the check that a failure is it.
inline platform::Failure Documented(const oracles::DocumentedError& error) {
  return platform::Failure(error.number, std::u16string(error.text));
}
inline void ExpectDocumented(const platform::Failure& failure, const oracles::DocumentedError& error) {
  EXPECT_EQ(failure.number, error.number);
  EXPECT_EQ(failure.description, std::u16string(error.text));
}

using platform::win32::FromWide;
using wine_tests::ClassObjectRegistration;
using wine_tests::ClassRegistration;
using wine_tests::ScratchFolder;

}  // namespace desktop_tests

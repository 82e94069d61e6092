/*
 * Tests how failures become text and boxes. GeneralErrorText must give "Error: <number>
 * <description>". MakeFailure must give the documented number and text for each RuntimeError and
 * no text for any other number. Any exception that reaches a composer's handler or ReportUnhandled
 * must end in a single critical box. DecodeWindows1252 is checked against sample bytes of the
 * Windows table. The failure cases drive FakeDesktop: they plan a throw on a journal prefix, then
 * read the journal afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>

#include "documented_errors.h"
#include "fake_desktop.h"
#include "notes/send_with_notes.h"
#include "outlook/send_with_outlook.h"
#include "platform/failure_report.h"
#include "platform/windows1252.h"

namespace {

TEST(GeneralErrorText, WritesTheSignedNumberBlankAndDescription) {
  // The int32 extremes show the number is printed signed in decimal; an empty description keeps
  // the trailing blank ("Error: 0 "); control characters in the description pass through
  // unchanged.
  const std::tuple<std::int32_t, std::u16string, std::u16string> cases[] = {
      {429, u"ActiveX component can't create object", u"Error: 429 ActiveX component can't create object"},
      {0, u"", u"Error: 0 "},
      {-2147352567, u"Exception occurred.", u"Error: -2147352567 Exception occurred."},
      {std::numeric_limits<std::int32_t>::min(), u"x", u"Error: -2147483648 x"},
      {std::numeric_limits<std::int32_t>::max(), u"\r\n", u"Error: 2147483647 \r\n"},
  };
  for (const auto& [number, description, text] : cases) {
    EXPECT_EQ(platform::GeneralErrorText(platform::Failure(number, description)), text);
  }
}

// The errors the programs name themselves are the documented ones, number and
// text, and none of the documented list is missing. The rows pair them by
// name; numbers and texts come from the documented list alone.
TEST(RuntimeErrors, GiveTheDocumentedNumberAndText) {
  namespace documented = oracles::errors;
  using platform::RuntimeError;
  struct Row {
    RuntimeError error;
    const oracles::DocumentedError& expected;
  };
  const Row rows[] = {
      {RuntimeError::Overflow, documented::Overflow},
      {RuntimeError::OutOfMemory, documented::OutOfMemory},
      {RuntimeError::TypeMismatch, documented::TypeMismatch},
      {RuntimeError::InternalError, documented::InternalError},
      {RuntimeError::BadFileName, documented::BadFileName},
      {RuntimeError::FileNotFound, documented::FileNotFound},
      {RuntimeError::DeviceIoError, documented::DeviceIoError},
      {RuntimeError::TooManyFiles, documented::TooManyFiles},
      {RuntimeError::DeviceUnavailable, documented::DeviceUnavailable},
      {RuntimeError::PermissionDenied, documented::PermissionDenied},
      {RuntimeError::DiskNotReady, documented::DiskNotReady},
      {RuntimeError::PathFileAccessError, documented::PathFileAccessError},
      {RuntimeError::PathNotFound, documented::PathNotFound},
      {RuntimeError::ObjectVariableNotSet, documented::ObjectVariableNotSet},
      {RuntimeError::ObjectRequired, documented::ObjectRequired},
      {RuntimeError::CannotCreateObject, documented::CannotCreateObject},
      {RuntimeError::NotAutomationObject, documented::NotAutomationObject},
      {RuntimeError::MemberNotSupported, documented::MemberNotSupported},
      {RuntimeError::ArgumentNotOptional, documented::ArgumentNotOptional},
      {RuntimeError::WrongArgumentCount, documented::WrongArgumentCount},
  };
  for (const Row& row : rows) {
    // Names the situation of the row, so a failing expectation shows which documented error it
    // was.
    SCOPED_TRACE(row.expected.when);
    const platform::Failure failure = platform::MakeFailure(row.error);
    EXPECT_EQ(failure.number, row.expected.number);
    EXPECT_EQ(failure.description, std::u16string(row.expected.text));
    // The box the program shows must be exactly the documented box text built by ErrorBox.
    EXPECT_EQ(platform::GeneralErrorText(failure), oracles::ErrorBox(row.expected));
  }
  // Counts the rows whose documented number equals number; a count of 1 proves the number appears
  // once, neither missing nor doubled.
  const auto rowsFor = [&](std::int32_t number) {
    return std::ranges::count_if(rows, [&](const Row& row) { return row.expected.number == number; });
  };
  for (const oracles::DocumentedError& known : oracles::kDocumentedErrors) {
    EXPECT_EQ(rowsFor(known.number), 1) << "rows for the documented " << known.number;
  }
  // Nor do the programs give a text of their own to any other number.
  for (std::int32_t number = 0; number < 65536; ++number) {
    // Every number from 0 to 65535 is cast to RuntimeError, names or not; one with a non-empty
    // description must belong to exactly one documented row.
    if (platform::MakeFailure(static_cast<RuntimeError>(number)).description.empty()) continue;
    EXPECT_EQ(rowsFor(number), 1) << number << " has a text but is not documented";
  }
}

// Whatever reaches a composer's handler, or the edge of the program, is told
// in one box; nothing passes the edge, not even when that box fails.
TEST(Failures, AnyExceptionIsToldAsAFailureAndNothingPassesTheEdgeOfTheProgram) {
  using testing_support::FakeDesktop;
  // Three kinds of escape: a Failure keeps its own number and text, std::bad_alloc becomes the
  // OutOfMemory box, and any other thrown value (an int here) becomes the InternalError box.
  const std::pair<std::exception_ptr, std::string> cases[] = {
      {std::make_exception_ptr(platform::Failure(-5, u"x")), "message 16 \"Error: -5 x\""},
      {std::make_exception_ptr(std::bad_alloc()),
       "message 16 " + testing_support::Quoted(oracles::ErrorBox(oracles::errors::OutOfMemory))},
      {std::make_exception_ptr(42),
       "message 16 " + testing_support::Quoted(oracles::ErrorBox(oracles::errors::InternalError))},
  };
  for (const auto& [escaped, message] : cases) {
    for (const auto compose : {notes::SendWithNotes, outlook::SendWithOutlook}) {
      FakeDesktop desktop;
      // The first "set " operation throws; the composer must catch it, return Failed and show
      // exactly one box.
      desktop.FailWhen("set ", escaped);
      mailfile::MailFields fields;
      EXPECT_EQ(compose(desktop, fields), platform::HandOff::Failed);
      EXPECT_EQ(desktop.Lines("message"), std::vector{message});
    }
    // Second half: the exception reaches the edge of the program, and ReportUnhandled runs inside
    // catch (...). In the " FAILS" run the box itself throws std::bad_alloc; an exception leaving
    // ReportUnhandled would fail the test.
    for (const std::string boxFails : {"", " FAILS"}) {
      FakeDesktop desktop;
      if (!boxFails.empty()) desktop.FailWhen("message", std::bad_alloc());
      try {
        std::rethrow_exception(escaped);
      } catch (...) {
        platform::ReportUnhandled(desktop);
      }
      // The journal holds the one box line only, so no second box is tried after the first one
      // fails.
      EXPECT_EQ(desktop.journal, std::vector{message + boxFails});
    }
  }
}

TEST(DecodeWindows1252, MapsEveryByteAsWindowsDoes) {
  std::string all(256, '\0');
  // Byte value b sits at index b, so text[b] below is the decoding of byte b.
  for (int byte = 0; byte < 256; ++byte) all[static_cast<std::size_t>(byte)] = static_cast<char>(byte);
  const std::u16string text = platform::DecodeWindows1252(all);
  ASSERT_EQ(text.size(), 256u);
  // Samples: the ASCII ends, 0x80 as the euro sign, 0x81 kept as U+0081, 0x8A and 0x9F from the
  // remapped 0x80 to 0x9F range, and 0xA0 to 0xFF equal to Latin-1.
  const std::pair<std::size_t, char16_t> rows[] = {
      {0x00, u'\0'},     {0x7F, u'\x7F'},   {0x80, u'\u20AC'}, {0x81, u'\x81'},
      {0x8A, u'\u0160'}, {0x9F, u'\u0178'}, {0xA0, u'\xA0'},   {0xFF, u'\xFF'},
  };
  for (const auto& [byte, character] : rows) EXPECT_EQ(text[byte], character) << byte;
}

}  // namespace

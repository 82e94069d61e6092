// The end-to-end suite: runs Quorvel and Zembrik under Wine against the
// stand-in mail clients, as GoogleTest cases. For the demo:
// --wait-message-window (until a stand-in shows a composed message, at most
// 30 s) and --close-standins (close what the stand-ins show and let them end);
// for scripts/register-standins.sh, --fallback-clients and --no-fallback-clients.
#include <gtest/gtest.h>

#include <string_view>

#include "harness.h"
#include "test_main.h"

namespace {

// Leaves both stand-ins registered after the cases, as the demo and a user
// expect them.
class StandinsLeftRegistered : public testing::Environment {
 public:
  void TearDown() override { e2e::RegisterAllStandins(); }
};

}  // namespace

std::optional<int> wine_tests::RunInstead(int argc, wchar_t** argv) {
  const std::wstring_view only = argc == 2 ? argv[1] : L"";
  if (only == L"--close-standins") return e2e::CloseStandinWindows();
  if (only == L"--wait-message-window") return e2e::WaitForMessageWindow() ? 0 : 1;
  if (only == L"--fallback-clients" || only == L"--no-fallback-clients") {
    return e2e::RegisterFallbackClientsByHand(only == L"--fallback-clients");
  }
  testing::AddGlobalTestEnvironment(new StandinsLeftRegistered);
  return std::nullopt;
}

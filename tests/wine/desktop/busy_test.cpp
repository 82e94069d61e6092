// A busy server: calls it turns away with "call again later" are made again
// after a pause until it answers, within a bound, and COM's own retries go
// through the program's message filter on the same terms.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/busy_retry.h"
#include "platform/win32/busy_message_filter.h"
#include "platform/win32/owners.h"
#include "platform/win32/dispatch_call.h"
#include "platform/win32/win32_desktop.h"
#include "recording_dispatch.h"
#include "test_support.h"

namespace desktop_tests {
namespace {

using platform::win32::ComPtr;
using platform::win32::DispatchObject;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Turns the first `busy` calls away, then answers with `then`.
Reply BusyThen(int busy, Reply then) {
  // Held through shared_ptr because the lambda is not mutable and may be copied. Every copy counts
  // down the same number.
  auto left = std::make_shared<int>(busy);
  return [left, then](DISPPARAMS& parameters, VARIANT* result, EXCEPINFO* exception) {
    if (*left > 0) {
      --*left;
      // The busy answer, which the desktop is expected to meet with a pause and the same call
      // again.
      return RPC_E_SERVERCALL_RETRYLATER;
    }
    return then(parameters, result, exception);
  };
}

// object_ is declared after server_ and shares it, so it is destroyed first.
class BusyServer : public ::testing::Test {
 protected:
  platform::win32::Win32Desktop desktop_{u"DesktopTest"};
  ComPtr<RecordingDispatch> server_{new RecordingDispatch({L"Display", L"CreateItem"})};
  DispatchObject object_{ComPtr<IDispatch>::Share(server_.Get())};
};

TEST_F(BusyServer, ATurnedAwayCallIsMadeAgainAfterPausesUntilItRuns) {
  ComPtr<RecordingDispatch> item(new RecordingDispatch({}));
  server_->ReplyWith(BusyThen(3, ResultIs(VT_DISPATCH, static_cast<IDispatch*>(item.Get()))));
  const steady_clock::time_point start = steady_clock::now();
  platform::ObjectRef made = desktop_.CallMethodForObject(object_, u"CreateItem", {platform::Value::Int16(0)});
  const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);

  // BusyThen(3, …) turns away three attempts; the fourth gets the result.
  ASSERT_EQ(server_->Calls().size(), 4u) << "three attempts turned away, the fourth ran";
  for (const CallSeen& call : server_->Calls()) {
    ASSERT_EQ(call.arguments.size(), 1u);
    EXPECT_EQ(call.arguments[0].number, 0) << "every attempt is the same call";
  }
  // Only Invoke is repeated; the DISPID from the single lookup serves every attempt.
  EXPECT_EQ(server_->Lookups().size(), 1u) << "the member is looked up once for the call";
  // The least time the call may take is three pauses of kBusyRetryPause, with 30 ms of slack below
  // that.
  EXPECT_GE(took, 3 * platform::kBusyRetryPause - milliseconds(30)) << "a pause before each new attempt";
  ASSERT_NE(made, nullptr);
  made.reset();
  // 1: only the test's reference is left, because the answered attempt's result was released with
  // made.
  EXPECT_EQ(item->References(), 1u) << "the result of the attempt that ran is owned once";
}

TEST_F(BusyServer, TheAnswerAfterTheBusySpellIsTheOutcome) {
  // After two busy replies the server raises an exception. That exception, not the busy code,
  // becomes the failure.
  server_->ReplyWith(BusyThen(2, Raises(4096, 0, L"A dialog box is open.")));
  const platform::Failure failure = FailureOf([&] { desktop_.CallMethod(object_, u"Display", {}); });
  EXPECT_EQ(failure.number, 4096);
  EXPECT_EQ(failure.description, u"A dialog box is open.");
  // Two attempts turned away, plus the one that raised.
  EXPECT_EQ(server_->Calls().size(), 3u);
}

TEST_F(BusyServer, ALookupTurnedAwayIsMadeAgain) {
  // The first two lookups get the busy answer. The third succeeds, and one Invoke follows it.
  server_->TurnLookupsAway(2);
  desktop_.CallMethod(object_, u"Display", {});
  EXPECT_EQ(server_->Lookups(), (std::vector<std::wstring>{L"Display", L"Display", L"Display"}));
  EXPECT_EQ(server_->Calls().size(), 1u);
}

TEST_F(BusyServer, ACallRejectedAfterCOMGaveUpIsNotMadeAgain) {
  // RPC_E_CALL_REJECTED is not the busy code, so the desktop must pass it on after one call.
  server_->ReplyWith(Returns(RPC_E_CALL_REJECTED));
  const platform::Failure failure = FailureOf([&] { desktop_.CallMethod(object_, u"Display", {}); });
  // The failure's number is the HRESULT itself.
  EXPECT_EQ(failure.number, static_cast<std::int32_t>(RPC_E_CALL_REJECTED));
  EXPECT_EQ(server_->Calls().size(), 1u);
}

// The filter registered now, without changing what is registered.
ComPtr<IMessageFilter> CurrentFilter() {
  // CoRegisterMessageFilter hands back the filter it replaced. Registering null takes that filter
  // out, and the second call puts it back, so nothing changes.
  ComPtr<IMessageFilter> current;
  CoRegisterMessageFilter(nullptr, &current);
  CoRegisterMessageFilter(current.Get(), nullptr);
  return current;
}

TEST(MessageFilter, RetriesABusyServerWithinTheBoundAndGivesUpOnARefusal) {
  // While registration lives, the program's filter is the current one.
  const platform::win32::MessageFilterRegistration registration;
  ASSERT_TRUE(registration.Registered());
  const ComPtr<IMessageFilter> filter = CurrentFilter();
  ASSERT_TRUE(filter);
  // Calls RetryRejectedCall with the elapsed milliseconds, as COM would. The return is the delay
  // before COM retries, or -1 to cancel.
  const auto retry = [&](milliseconds since, DWORD rejectType) {
    return filter->RetryRejectedCall(nullptr, static_cast<DWORD>(since.count()), rejectType);
  };
  // (DWORD)-1 from RetryRejectedCall tells COM to cancel the call.
  constexpr DWORD kCancel = static_cast<DWORD>(-1);
  EXPECT_EQ(retry(milliseconds(0), SERVERCALL_RETRYLATER), static_cast<DWORD>(platform::kBusyRetryPause.count()));
  // One millisecond inside the bound still gets the usual pause; at the bound itself the filter
  // cancels.
  EXPECT_EQ(retry(platform::kBusyRetryBound - milliseconds(1), SERVERCALL_RETRYLATER),
            static_cast<DWORD>(platform::kBusyRetryPause.count()));
  EXPECT_EQ(retry(platform::kBusyRetryBound, SERVERCALL_RETRYLATER), kCancel);
  // A plain rejection is cancelled at once, even at zero elapsed time.
  EXPECT_EQ(retry(milliseconds(0), SERVERCALL_REJECTED), kCancel);
  // Incoming calls are handled and pending messages get default processing, so the filter changes
  // only how rejected calls are retried.
  EXPECT_EQ(filter->HandleInComingCall(CALLTYPE_TOPLEVEL, nullptr, 0, nullptr),
            static_cast<DWORD>(SERVERCALL_ISHANDLED));
  EXPECT_EQ(filter->MessagePending(nullptr, 0, PENDINGTYPE_TOPLEVEL), static_cast<DWORD>(PENDINGMSG_WAITDEFPROCESS));
}

// Registrations nest, and each one puts back the filter it replaced when it goes.
TEST(MessageFilter, RegistrationPutsBackTheFilterItReplaced) {
  // Precondition: no filter is registered when the test starts, so the final check can expect
  // none.
  ASSERT_FALSE(CurrentFilter());
  {
    const platform::win32::MessageFilterRegistration outer;
    const ComPtr<IMessageFilter> outerFilter = CurrentFilter();
    ASSERT_TRUE(outerFilter);
    {
      const platform::win32::MessageFilterRegistration inner;
      EXPECT_NE(CurrentFilter().Get(), outerFilter.Get());
    }
    EXPECT_EQ(CurrentFilter().Get(), outerFilter.Get());
  }
  EXPECT_FALSE(CurrentFilter()) << "none left behind";
}

}  // namespace
}  // namespace desktop_tests

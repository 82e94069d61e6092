// The automation layer against a server written here: what arrives at the
// server for each kind of call and argument, and which failure each kind of
// server answer becomes.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "platform/win32/dispatch_call.h"
#include "platform/win32/failure_mapping.h"
#include "platform/win32/owners.h"
#include "platform/win32/win32_desktop.h"
#include "recording_dispatch.h"
#include "test_support.h"

namespace desktop_tests {
namespace {

using platform::NullableString;
using platform::ObjectRef;
using platform::Value;
using platform::win32::ComPtr;
using platform::win32::DispatchObject;
using platform::win32::FailureFromHresult;
using platform::win32::FailureFromWin32Error;
using platform::win32::Operation;
using platform::win32::UniqueBstr;
namespace documented = oracles::errors;

// Members of the test server; DISPIDs are their positions from 1.
const std::vector<std::wstring> kMembers = {L"EMBEDOBJECT", L"Display", L"Subject", L"Attachments", L"CreateItem"};
// EMBEDOBJECT's position in kMembers, counted from 1: the DISPID the server is expected to report
// for that name.
constexpr DISPID kEmbedObject = 1;
// Display is second in kMembers; the tests expect calls by that name, spelled with either case, to
// reach this DISPID.
constexpr DISPID kDisplay = 2;

// The returned ComPtr holds the reference the new server starts with; the tests count it as "the
// test's" in References().
ComPtr<RecordingDispatch> NewServer(const std::vector<std::wstring>& members = kMembers) {
  return ComPtr<RecordingDispatch>(new RecordingDispatch(members));
}

// Share gives the DispatchObject its own reference. So a count of 2 in the tests means the test's
// ComPtr plus the object's.
DispatchObject ObjectOn(RecordingDispatch* server) { return DispatchObject(ComPtr<IDispatch>::Share(server)); }

// A deferred fill-in callback, which the caller must invoke to learn the scode and description.
// The scode's low word, 0x0BAD, is the number the failure test expects.
HRESULT STDAPICALLTYPE FillInLater(EXCEPINFO* exception) {
  exception->scode = static_cast<SCODE>(0x800A0BADu);
  exception->bstrDescription = SysAllocString(L"filled in later");
  return S_OK;
}

// Counts the blocks of COM's task allocator, where BSTRs live, taken and not
// given back while it is registered.
class AllocationCounter final : public platform::win32::ComObject<IMallocSpy> {
 public:
  long Outstanding() const { return outstanding_; }

  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  // Counts only allocations that succeeded, so a failed one leaves the balance as it was.
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    if (block != nullptr) ++outstanding_;
    return block;
  }
  // spied is false for blocks allocated before the spy was registered. Those were never counted,
  // so freeing them must not lower the count.
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL spied) override {
    if (spied && block != nullptr) --outstanding_;
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  // A reallocation neither adds nor removes a block, so the count stays. The out parameter must
  // still be set to the block to let the request through.
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** moved, BOOL) override {
    *moved = block;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override { return block; }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int allocated) override { return allocated; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

 private:
  // Blocks taken minus spied blocks given back since registration.
  long outstanding_ = 0;
};

// Members are built in order: the desktop, the server, then object_ sharing it. So object_ is
// destroyed first and drops its reference before server_.
class Automation : public ::testing::Test {
 protected:
  platform::win32::Win32Desktop desktop_{u"DesktopTest"};
  ComPtr<RecordingDispatch> server_ = NewServer();
  DispatchObject object_ = ObjectOn(server_.Get());
};

// Ten arguments of different kinds go out in one call. The server's record of each is compared,
// field by field, with the row written in the same place below.
TEST_F(Automation, ArgumentsArriveInSourceOrderAsTheirKinds) {
  ComPtr<RecordingDispatch> other = NewServer({});
  DispatchObject otherObject = ObjectOn(other.Get());
  const std::u16string path = u"C:\\Mail\\a b.pdf";
  // The three-character view keeps the NUL in "a\0b"; the server must see all three characters.
  desktop_.CallMethod(object_, u"EMBEDOBJECT",
                      {Value::Int16(1454), Value::String(u""), Value::StringByRef(path),
                       Value::String(std::u16string_view(u"a\0b", 3)), Value::NullString(), Value::Boolean(true),
                       Value::Boolean(false), Value::ObjectByRef(otherObject), Value::Missing(), Value::Int16(-32768)});

  // Each row names its case for SCOPED_TRACE, then gives type, null flag, text, number and object
  // in the order they are compared. VARIANT_TRUE is -1, so true arrives as all bits set rather
  // than 1.
  const std::pair<const char*, ArgumentSeen> expected[] = {
      {"16-bit integer", {VT_I2, false, L"", 1454, nullptr}},
      {"empty string, not null", {VT_BSTR, false, L"", 0, nullptr}},
      {"string by reference", {VT_BYREF | VT_BSTR, false, L"C:\\Mail\\a b.pdf", 0, nullptr}},
      {"string keeps its length", {VT_BSTR, false, std::wstring(L"a\0b", 3), 0, nullptr}},
      {"null string", {VT_BSTR, true, L"", 0, nullptr}},
      {"true is all bits set", {VT_BOOL, false, L"", VARIANT_TRUE, nullptr}},
      {"false", {VT_BOOL, false, L"", VARIANT_FALSE, nullptr}},
      {"object by reference", {VT_BYREF | VT_DISPATCH, false, L"", 0, other.Get()}},
      {"missing argument", {VT_ERROR, false, L"", DISP_E_PARAMNOTFOUND, nullptr}},
      {"negative integer", {VT_I2, false, L"", -32768, nullptr}},
  };
  // ASSERT stops the test before Calls()[0] could be read on an empty list.
  ASSERT_EQ(server_->Calls().size(), 1u);
  const CallSeen& call = server_->Calls()[0];
  EXPECT_EQ(call.member, kEmbedObject);
  // An ASSERT too, because the loop indexes call.arguments with expected's positions.
  ASSERT_EQ(call.arguments.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const ArgumentSeen& seen = call.arguments[i];
    const auto& [what, argument] = expected[i];
    SCOPED_TRACE(what);
    EXPECT_EQ(seen.type, argument.type);
    EXPECT_EQ(seen.nullString, argument.nullString);
    EXPECT_EQ(seen.text, argument.text);
    EXPECT_EQ(seen.number, argument.number);
    EXPECT_EQ(seen.object, argument.object);
  }
  // A count of 2 shows that the reference the call added for the by-reference object was given
  // back.
  EXPECT_EQ(other->References(), 2u) << "the test's and otherObject's: the call's own is released";
}

// Each kind of operation is checked for its invoke flags, argument count, named DISPIDs, and
// whether a result VARIANT was passed.
TEST_F(Automation, EachOperationCallsAsItsKindAndAsksForAResultOnlyWhereWanted) {
  // Every call here answers with the server itself as a VT_DISPATCH result, so the operations that
  // want an object get one. The last check shows none of these results is kept.
  server_->ReplyWith(ResultIs(VT_DISPATCH, static_cast<IDispatch*>(server_.Get())));
  struct OperationCase {
    const char* what;
    std::function<void()> operation;
    WORD kind;
    std::size_t argumentCount;
    std::vector<DISPID> named;
    bool resultAsked;
  };
  // A property put passes its value with the one named argument DISPID_PROPERTYPUT, as IDispatch
  // requires for puts. Calls that want no result pass no result VARIANT.
  const OperationCase cases[] = {
      {"method, result not wanted",
       [&] { desktop_.CallMethod(object_, u"Display", {}); },
       DISPATCH_METHOD,
       0,
       {},
       false},
      {"method for an object",
       [&] { desktop_.CallMethodForObject(object_, u"CreateItem", {Value::Int16(0)}); },
       DISPATCH_METHOD,
       1,
       {},
       true},
      {"property get", [&] { desktop_.GetObjectProperty(object_, u"Attachments"); }, DISPATCH_PROPERTYGET, 0, {}, true},
      {"property put",
       [&] { desktop_.SetProperty(object_, u"Subject", Value::String(u"Hello")); },
       DISPATCH_PROPERTYPUT,
       1,
       {DISPID_PROPERTYPUT},
       false},
  };
  for (const OperationCase& operationCase : cases) {
    SCOPED_TRACE(operationCase.what);
    // Calls() grows across the cases, so counting before and after ties each check to this case's
    // own call.
    const std::size_t before = server_->Calls().size();
    operationCase.operation();
    // ASSERT makes sure back() is this case's call, not an earlier one.
    ASSERT_EQ(server_->Calls().size(), before + 1);
    const CallSeen& call = server_->Calls().back();
    EXPECT_EQ(call.kind, operationCase.kind);
    EXPECT_EQ(call.arguments.size(), operationCase.argumentCount);
    EXPECT_EQ(call.namedArguments, operationCase.named);
    EXPECT_EQ(call.resultAsked, operationCase.resultAsked);
  }
  // The server returned itself as a result in two cases. 2 means both results were released,
  // leaving only the test's and object_'s references.
  EXPECT_EQ(server_->References(), 2u) << "only the test's and object_'s references remain";
}

// A NullableString with no value must arrive as a null BSTR. An empty NullableString and a default
// string_view both arrive as empty strings that are not null.
TEST_F(Automation, PropertyPutsKeepNullAndEmptyStringsApart) {
  desktop_.SetProperty(object_, u"Subject", Value::String(NullableString()));
  desktop_.SetProperty(object_, u"Subject", Value::String(NullableString(u"")));
  desktop_.SetProperty(object_, u"Subject", Value::String(std::u16string_view()));
  // ASSERT guards the three index reads below.
  ASSERT_EQ(server_->Calls().size(), 3u);
  EXPECT_TRUE(server_->Calls()[0].arguments.at(0).nullString);
  EXPECT_FALSE(server_->Calls()[1].arguments.at(0).nullString);
  EXPECT_FALSE(server_->Calls()[2].arguments.at(0).nullString);
}

// Three calls give three lookups, so no DISPID is reused between calls. The lowercase name is
// expected to reach the same DISPID.
TEST_F(Automation, EveryCallLooksItsMemberUpByName) {
  desktop_.CallMethod(object_, u"Display", {});
  desktop_.CallMethod(object_, u"Display", {});
  desktop_.CallMethod(object_, u"display", {});
  EXPECT_EQ(server_->Lookups(), (std::vector<std::wstring>{L"Display", L"Display", L"display"}));
  ASSERT_EQ(server_->Calls().size(), 3u);
  for (const CallSeen& call : server_->Calls()) EXPECT_EQ(call.member, kDisplay);
}

// The server frees the caller's BSTR and leaves a new one in its place. The test's own path must
// stay as it was.
TEST_F(Automation, AServerMayReplaceAStringPassedByReference) {
  server_->ReplyWith([](DISPPARAMS& parameters, VARIANT*, EXCEPINFO*) {
    // rgvarg[0] is the only argument; pbstrVal points at the BSTR variable the caller passed by
    // reference.
    BSTR* variable = parameters.rgvarg[0].pbstrVal;
    // The old string is freed before it is replaced, so it is not lost. The caller then owns the
    // new one and must free it.
    SysFreeString(*variable);
    *variable = SysAllocString(L"changed by the server");
    return S_OK;
  });
  const std::u16string path = u"C:\\Mail\\a.pdf";
  desktop_.CallMethod(object_, u"EMBEDOBJECT", {Value::StringByRef(path)});
  EXPECT_EQ(path, u"C:\\Mail\\a.pdf");
  // The record holds the text that was sent, not the server's replacement.
  EXPECT_EQ(server_->Calls().at(0).arguments.at(0).text, L"C:\\Mail\\a.pdf");
}

// The server drops the object passed by reference and leaves another one in the variable, which a
// by-reference argument allows.
TEST_F(Automation, AServerMayReplaceAnObjectPassedByReference) {
  ComPtr<RecordingDispatch> document = NewServer({});
  ComPtr<RecordingDispatch> replacement = NewServer({});
  DispatchObject documentObject = ObjectOn(document.Get());
  IDispatch* replacementDispatch = replacement.Get();
  server_->ReplyWith([replacementDispatch](DISPPARAMS& parameters, VARIANT*, EXCEPINFO*) {
    IDispatch** variable = parameters.rgvarg[0].ppdispVal;
    (*variable)->Release();
    replacementDispatch->AddRef();
    *variable = replacementDispatch;
    return S_OK;
  });
  desktop_.CallMethod(object_, u"EMBEDOBJECT", {Value::ObjectByRef(documentObject)});
  EXPECT_EQ(document->References(), 2u) << "the test's and documentObject's";
  EXPECT_EQ(replacement->References(), 1u) << "the call released what the server left behind";
}

// Each kind of result is given to both a method call and a property get. An object, or an IUnknown
// that is also an automation object, is taken and answers calls. Anything else becomes the
// documented failure in its row.
TEST_F(Automation, ObjectResultsAreTakenOrRefused) {
  ComPtr<RecordingDispatch> item = NewServer();
  ComPtr<RecordingDispatch> itemAsUnknown = NewServer();
  ComPtr<PlainUnknown> plain(new PlainUnknown());
  struct ResultCase {
    const char* what;
    Reply reply;
    const oracles::DocumentedError* failure;  // none: the object is taken
    RecordingDispatch* taken;                 // the object that then answers calls
  };
  const ResultCase cases[] = {
      {"object", ResultIs(VT_DISPATCH, static_cast<IDispatch*>(item.Get())), nullptr, item.Get()},
      {"IUnknown of an automation object", ResultIs(VT_UNKNOWN, static_cast<IDispatch*>(itemAsUnknown.Get())), nullptr,
       itemAsUnknown.Get()},
      {"Nothing", ResultIs(VT_DISPATCH, nullptr), &documented::ObjectVariableNotSet, nullptr},
      {"IUnknown Nothing", ResultIs(VT_UNKNOWN, nullptr), &documented::ObjectVariableNotSet, nullptr},
      {"empty", ResultIs(VT_EMPTY, nullptr), &documented::ObjectVariableNotSet, nullptr},
      {"null", ResultIs(VT_NULL, nullptr), &documented::ObjectVariableNotSet, nullptr},
      {"IUnknown without automation", ResultIs(VT_UNKNOWN, plain.Get()), &documented::NotAutomationObject, nullptr},
      {"string",
       [](DISPPARAMS&, VARIANT* result, EXCEPINFO*) {
         result->vt = VT_BSTR;
         result->bstrVal = SysAllocString(L"not an object");
         return S_OK;
       },
       &documented::ObjectRequired, nullptr},
      {"number",
       [](DISPPARAMS&, VARIANT* result, EXCEPINFO*) {
         result->vt = VT_I4;
         result->lVal = 7;
         return S_OK;
       },
       &documented::ObjectRequired, nullptr},
  };
  for (const ResultCase& resultCase : cases) {
    SCOPED_TRACE(resultCase.what);
    server_->ReplyWith(resultCase.reply);
    // A null failure marks the cases where the result is expected to be taken.
    if (!resultCase.failure) {
      ObjectRef taken = desktop_.CallMethodForObject(object_, u"CreateItem", {Value::Int16(0)});
      // One call on the result must be recorded by the object the server handed back.
      desktop_.CallMethod(*taken, u"Display", {});
      EXPECT_EQ(resultCase.taken->Calls().size(), 1u) << "calls on the result reach the object the server gave";
      // Dropping the ObjectRef must release the desktop's hold, leaving only the test's reference.
      taken.reset();
      EXPECT_EQ(resultCase.taken->References(), 1u);
    } else {
      // The same reply serves both operations, so both must map it to the same number.
      const std::int32_t number = resultCase.failure->number;
      EXPECT_EQ(FailureOf([&] { desktop_.CallMethodForObject(object_, u"CreateItem", {}); }).number, number);
      EXPECT_EQ(FailureOf([&] { desktop_.GetObjectProperty(object_, u"Attachments"); }).number, number);
    }
  }
  // plain was returned as an IUnknown result. 1 means the refusal let go of every reference the
  // call took on it.
  EXPECT_EQ(plain->References(), 1u) << "a refused object is released";
}

// Each server reply must become the number and description in its row. The reply is either an
// exception filled in by the server or a bare HRESULT.
TEST_F(Automation, ServerFailuresBecomeNumbersAndDescriptions) {
  // A marker, not a text: rows with this description only require some system message.
  const auto anyText = std::u16string(u"(system text)");
  struct FailureCase {
    const char* what;
    Reply reply;
    platform::Failure expected;  // a description of anyText: the system's, whatever it says, but with no line end
  };
  // A scode of facility 0x0A gives its low word, so 0x800A01C2 becomes 0x1C2, which is 450. Other
  // scodes are kept whole, and the exception's code wins over its scode. 0x800700B7 is
  // HRESULT_FROM_WIN32 of error 183.
  const FailureCase cases[] = {
      {"exception with a code", Raises(1234, 0, L"Database is locked"), {1234, u"Database is locked"}},
      {"exception with a run-time error scode", Raises(0, static_cast<SCODE>(0x800A01C2u), L"Wrong"), {450, u"Wrong"}},
      {"exception with another scode",
       Raises(0, static_cast<SCODE>(0x80040200u), L"Busy"),
       {static_cast<std::int32_t>(0x80040200u), u"Busy"}},
      {"code wins over scode", Raises(7, static_cast<SCODE>(0x800A0001u), L"x"), {7, u"x"}},
      {"exception without description",
       Raises(0, static_cast<SCODE>(0x80040201u), nullptr),
       {static_cast<std::int32_t>(0x80040201u), u""}},
      {"exception naming no error", Raises(0, 0, L"?"), {static_cast<std::int32_t>(DISP_E_EXCEPTION), u"?"}},
      {"deferred fill-in",
       [](DISPPARAMS&, VARIANT*, EXCEPINFO* exception) {
         exception->pfnDeferredFillIn = FillInLater;
         return DISP_E_EXCEPTION;
       },
       {0x0BAD, u"filled in later"}},
      {"member not found", Returns(DISP_E_MEMBERNOTFOUND), Documented(documented::MemberNotSupported)},
      {"type mismatch", Returns(DISP_E_TYPEMISMATCH), Documented(documented::TypeMismatch)},
      {"overflow", Returns(DISP_E_OVERFLOW), Documented(documented::Overflow)},
      {"wrong argument count", Returns(DISP_E_BADPARAMCOUNT), Documented(documented::WrongArgumentCount)},
      {"argument not optional", Returns(DISP_E_PARAMNOTOPTIONAL), Documented(documented::ArgumentNotOptional)},
      {"out of memory", Returns(E_OUTOFMEMORY), Documented(documented::OutOfMemory)},
      {"plain HRESULT with system text",
       Returns(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)),
       {static_cast<std::int32_t>(0x800700B7u), anyText}},
      {"access denied", Returns(E_ACCESSDENIED), Documented(documented::PermissionDenied)},
      {"plain HRESULT without system text",
       Returns(static_cast<HRESULT>(0x8004ABCDu)),
       {static_cast<std::int32_t>(0x8004ABCDu), u""}},
  };
  for (const FailureCase& failureCase : cases) {
    SCOPED_TRACE(failureCase.what);
    server_->ReplyWith(failureCase.reply);
    const platform::Failure failure = FailureOf([&] { desktop_.CallMethod(object_, u"Display", {}); });
    EXPECT_EQ(failure.number, failureCase.expected.number);
    // System text differs from one system to another, so only its shape is checked: present, and
    // with no trailing CR or LF.
    if (failureCase.expected.description == anyText) {
      EXPECT_FALSE(failure.description.empty());
      EXPECT_NE(failure.description.back(), u'\n');
      EXPECT_NE(failure.description.back(), u'\r');
    } else {
      EXPECT_EQ(failure.description, failureCase.expected.description);
    }
  }
}

// An unknown member fails as MemberNotSupported after one lookup. A name cut by an embedded NUL
// fails the same way without any lookup. Neither reaches Invoke.
TEST_F(Automation, AMemberTheObjectLacksFailsAtTheCallThatNamesIt) {
  const std::tuple<const char*, std::u16string, std::size_t> cases[] = {
      {"unknown name", u"OPENMAIL", 1},
      {"name cut short by a NUL", std::u16string(u"Display\0Extra", 13), 0},
  };
  for (const auto& [what, member, lookups] : cases) {
    SCOPED_TRACE(what);
    const std::size_t before = server_->Lookups().size();
    const platform::Failure failure = FailureOf([&] { desktop_.CallMethod(object_, member, {}); });
    ExpectDocumented(failure, documented::MemberNotSupported);
    // Counts only the lookups this case caused: one for the unknown name, none for the cut one.
    EXPECT_EQ(server_->Lookups().size(), before + lookups);
  }
  EXPECT_TRUE(server_->Calls().empty());
}

// An AutomationObject this desktop did not make is refused with ObjectRequired. That holds both as
// the call's target and as a by-reference argument, and the server never sees a call.
TEST_F(Automation, AnObjectOfAnotherDesktopIsRefused) {
  class Foreign final : public platform::AutomationObject {};
  Foreign foreign;
  const std::int32_t objectRequired = documented::ObjectRequired.number;
  EXPECT_EQ(FailureOf([&] { desktop_.CallMethod(foreign, u"Display", {}); }).number, objectRequired);
  EXPECT_EQ(FailureOf([&] { desktop_.CallMethod(object_, u"EMBEDOBJECT", {Value::ObjectByRef(foreign)}); }).number,
            objectRequired);
  EXPECT_TRUE(server_->Calls().empty());
}

// A failure while the arguments are built must free every BSTR and object reference already built.
// A malloc spy counts BSTR blocks to prove it.
TEST_F(Automation, AThrowWhileBuildingTheArgumentsReleasesWhatWasBuilt) {
  // Without oleaut32's cache a freed BSTR goes straight back to the allocator.
  using SetNoCache = void(WINAPI*)();
  // Must run before the spy is registered and the arguments are built, so no string made below is
  // held back where the counter cannot see it.
  reinterpret_cast<SetNoCache>(GetProcAddress(GetModuleHandleW(L"oleaut32.dll"), "SetOaNoCache"))();
  class Foreign final : public platform::AutomationObject {};
  Foreign foreign;
  ComPtr<RecordingDispatch> other = NewServer({});
  DispatchObject otherObject = ObjectOn(other.Get());
  const std::u16string path = u"C:\\Mail\\a.pdf";
  // CoRegisterMallocSpy registers the spy for the whole process and accepts only one at a time. It
  // is revoked once the call has been checked.
  const ComPtr<AllocationCounter> counter(new AllocationCounter());
  ASSERT_HRESULT_SUCCEEDED(CoRegisterMallocSpy(counter.Get()));
  {
    // Freed at the end of this scope, which brings the count back to 0 before the call.
    const UniqueBstr seen(L"counted");
    EXPECT_EQ(counter->Outstanding(), 1) << "the counter sees BSTRs";
  }
  // Built last first: an object and two strings are held when the foreign object is refused.
  const platform::Failure failure = FailureOf([&] {
    // otherObject gets a reference for the call before the refusal, and that reference has to be
    // given back.
    desktop_.CallMethod(object_, u"EMBEDOBJECT",
                        {Value::ObjectByRef(foreign), Value::String(u"a"), Value::StringByRef(path),
                         Value::ObjectByRef(otherObject)});
  });
  // 0 means the two strings built for the call were both returned to the allocator.
  EXPECT_EQ(counter->Outstanding(), 0) << "every BSTR built is freed";
  EXPECT_HRESULT_SUCCEEDED(CoRevokeMallocSpy());
  EXPECT_EQ(failure.number, documented::ObjectRequired.number);
  EXPECT_EQ(other->References(), 2u) << "the call's own reference is released";
  EXPECT_TRUE(server_->Calls().empty());
  EXPECT_THROW(UniqueBstr(std::wstring_view(L"", UINT_MAX / 2)), std::bad_alloc) << "too long for a BSTR";
}

// Creation by ProgID, against classes registered for the test alone.
constexpr GUID kServedClass = {0x6d1c2a10, 0x5b0e, 0x4c3f, {0x9a, 0x61, 0x2e, 0x7b, 0x14, 0x90, 0xc3, 0x01}};
// The four test classes differ only in the last byte of their GUID; each ProgID below is
// registered to one of them.
constexpr GUID kNoDispatchClass = {0x6d1c2a10, 0x5b0e, 0x4c3f, {0x9a, 0x61, 0x2e, 0x7b, 0x14, 0x90, 0xc3, 0x02}};
// Its LocalServer32 names a file that does not exist, so no server can be started.
constexpr GUID kMissingExeClass = {0x6d1c2a10, 0x5b0e, 0x4c3f, {0x9a, 0x61, 0x2e, 0x7b, 0x14, 0x90, 0xc3, 0x03}};
// Its InprocServer32 names a DLL that does not exist, so nothing can be loaded.
constexpr GUID kMissingDllClass = {0x6d1c2a10, 0x5b0e, 0x4c3f, {0x9a, 0x61, 0x2e, 0x7b, 0x14, 0x90, 0xc3, 0x04}};

// Four ProgIDs are registered. Served and NoDispatch are backed by factories registered as class
// objects; the tests expect NoDispatch's objects to be refused as not automation. The other two
// ProgIDs point at server files that are not there.
class Creation : public ::testing::Test {
 protected:
  platform::win32::Win32Desktop desktop_{u"DesktopTest"};
  // The factories are declared before the registrations that point at them, so they outlive those
  // registrations.
  RecordingFactory servedFactory_{true};
  RecordingFactory noDispatchFactory_{false};
  ClassRegistration served_{L"QzDesktopTest.Served", kServedClass, L"", L""};
  ClassRegistration noDispatch_{L"QzDesktopTest.NoDispatch", kNoDispatchClass, L"", L""};
  ClassRegistration missingExe_{L"QzDesktopTest.MissingExe", kMissingExeClass, L"LocalServer32",
                                L"C:\\qz-no-such-folder\\server.exe"};
  ClassRegistration missingDll_{L"QzDesktopTest.MissingDll", kMissingDllClass, L"InprocServer32",
                                L"C:\\qz-no-such-folder\\server.dll"};
  // Registered after the ProgIDs and torn down before them, because members are destroyed in
  // reverse order.
  ClassObjectRegistration servedObject_{kServedClass, &servedFactory_};
  ClassObjectRegistration noDispatchObject_{kNoDispatchClass, &noDispatchFactory_};
};

// Two creations, the second by a lowercase ProgID, must make two distinct objects. A call on the
// second must reach only the second.
TEST_F(Creation, EachCallMakesANewObjectReleasedWithItsOwner) {
  ObjectRef first = desktop_.CreateAutomationObject(u"QzDesktopTest.Served");
  ObjectRef second = desktop_.CreateAutomationObject(u"qzdesktoptest.served");
  ASSERT_EQ(servedFactory_.Made().size(), 2u);
  desktop_.CallMethod(*second, u"Display", {});
  EXPECT_TRUE(servedFactory_.Made()[0]->Calls().empty());
  EXPECT_EQ(servedFactory_.Made()[1]->Calls().size(), 1u);
  // Dropping both ObjectRefs must release every reference the desktop took on the made objects.
  first.reset();
  second.reset();
  EXPECT_EQ(servedFactory_.Made()[0]->References(), 1u) << "only the factory's own";
  EXPECT_EQ(servedFactory_.Made()[1]->References(), 1u);
}

// Each ProgID that yields no usable class fails as CannotCreateObject. A class whose objects lack
// automation fails as NotAutomationObject instead.
TEST_F(Creation, ClassesThatCannotBeCreatedFailWith429AndOthersAsTheyFail) {
  const std::tuple<const char*, std::u16string, const oracles::DocumentedError&> cases[] = {
      {"no class under the ProgID", u"QzDesktopTest.NotRegistered", documented::CannotCreateObject},
      {"local server missing", u"QzDesktopTest.MissingExe", documented::CannotCreateObject},
      {"in-process server missing", u"QzDesktopTest.MissingDll", documented::CannotCreateObject},
      {"ProgID cut short by a NUL", std::u16string(u"QzDesktopTest.Served\0X", 22), documented::CannotCreateObject},
      {"class without automation", u"QzDesktopTest.NoDispatch", documented::NotAutomationObject},
  };
  for (const auto& [what, progId, error] : cases) {
    SCOPED_TRACE(what);
    const platform::Failure failure = FailureOf([&] { desktop_.CreateAutomationObject(progId); });
    ExpectDocumented(failure, error);
  }
  // No case reached the served factory, not even the ProgID cut by a NUL whose front part names
  // it.
  EXPECT_TRUE(servedFactory_.Made().empty());
}

// Codes that mean different things at different operations, which no server
// or file in these tests reaches.
TEST(FailureMapping, AMissingFileMeansAnUnstartableServerOnlyWhenCreatingAnObject) {
  // ERROR_FILE_NOT_FOUND as an HRESULT means CannotCreateObject when creating and FileNotFound at
  // file access. When calling a member it stays the bare HRESULT.
  const HRESULT missingFile = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FailureFromHresult(missingFile, Operation::CreateObject).number,
            oracles::errors::CannotCreateObject.number);
  EXPECT_EQ(FailureFromHresult(missingFile, Operation::FileAccess).number, oracles::errors::FileNotFound.number);
  EXPECT_EQ(FailureFromHresult(missingFile, Operation::CallMember).number, static_cast<std::int32_t>(missingFile));
  // DISP_E_UNKNOWNNAME has no file meaning, so at file access it is kept as its own HRESULT.
  EXPECT_EQ(FailureFromHresult(DISP_E_UNKNOWNNAME, Operation::FileAccess).number,
            static_cast<std::int32_t>(DISP_E_UNKNOWNNAME));
}

TEST(FailureMapping, AnErrorThatSaysNothingIsStillAFailure) {
  // ERROR_SUCCESS reported as a failure still becomes E_FAIL, so the number is never 0.
  const platform::Failure failure = FailureFromWin32Error(ERROR_SUCCESS, Operation::FileAccess);
  EXPECT_EQ(failure.number, static_cast<std::int32_t>(E_FAIL));
}

}  // namespace
}  // namespace desktop_tests

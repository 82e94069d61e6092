/*
 * Records what a COM client sends, as the server side sees it. GetIDsOfNames and Invoke first
 * append what they were given to the object's logs, then answer. A lookup gets a DISPID from each
 * name's position in the member list, or a retry-later refusal while turn-aways remain. Invoke
 * converts each argument into an ArgumentSeen and leaves the result to the reply set by the test.
 * The factory makes objects that expose only Display, and keeps one reference to each.
 */
#include "recording_dispatch.h"

#include <algorithm>

#include "same_name.h"

namespace desktop_tests {
namespace {

using standins::SameName;

// A null BSTR gives empty text. SysStringLen keeps any embedded NULs.
std::wstring TextOf(BSTR text) { return text == nullptr ? std::wstring() : std::wstring(text, SysStringLen(text)); }

// Types not listed record only their type.
ArgumentSeen Seen(const VARIANTARG& argument) {
  ArgumentSeen seen{.type = argument.vt};
  switch (argument.vt) {
    case VT_BSTR:
      seen.nullString = argument.bstrVal == nullptr;
      seen.text = TextOf(argument.bstrVal);
      break;
    case VT_BYREF | VT_BSTR:
      // Both a null pointer and a pointer to a null BSTR count as the null string.
      seen.nullString = argument.pbstrVal == nullptr || *argument.pbstrVal == nullptr;
      if (argument.pbstrVal != nullptr) seen.text = TextOf(*argument.pbstrVal);
      break;
    case VT_I2:
      seen.number = argument.iVal;
      break;
    case VT_BOOL:
      seen.number = argument.boolVal;
      break;
    case VT_ERROR:
      seen.number = argument.scode;
      break;
    case VT_DISPATCH:
      seen.object = argument.pdispVal;
      break;
    case VT_BYREF | VT_DISPATCH:
      if (argument.ppdispVal != nullptr) seen.object = *argument.ppdispVal;
      break;
  }
  return seen;
}

}  // namespace

HRESULT RecordingDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // Names are recorded before the turn-away check, so refused lookups appear in Lookups too.
  lookups_.insert(lookups_.end(), names, names + count);
  if (lookupsToTurnAway_ > 0) {
    --lookupsToTurnAway_;
    return RPC_E_SERVERCALL_RETRYLATER;
  }
  HRESULT outcome = S_OK;
  for (UINT i = 0; i < count; ++i) {
    const auto member =
        std::ranges::find_if(members_, [&](const std::wstring& known) { return SameName(known, names[i]); });
    // Position plus one, so the first member is 1. An unknown name gets DISPID_UNKNOWN and fails
    // the whole call, while known names still get their IDs. For example, with {Display}, asking
    // for "display" and "Foo" gives {1, DISPID_UNKNOWN} and DISP_E_UNKNOWNNAME.
    ids[i] = member == members_.end() ? DISPID_UNKNOWN : static_cast<DISPID>(member - members_.begin()) + 1;
    if (member == members_.end()) outcome = DISP_E_UNKNOWNNAME;
  }
  return outcome;
}

HRESULT RecordingDispatch::Invoke(DISPID member, REFIID, LCID, WORD kind, DISPPARAMS* parameters, VARIANT* result,
                                  EXCEPINFO* exception, UINT*) {
  CallSeen call{.member = member, .kind = kind, .resultAsked = result != nullptr};
  for (const VARIANT* argument : InSourceOrder(parameters)) call.arguments.push_back(Seen(*argument));
  call.namedArguments.assign(parameters->rgdispidNamedArgs, parameters->rgdispidNamedArgs + parameters->cNamedArgs);
  calls_.push_back(std::move(call));
  // With no reply set, the call succeeds and the result is left untouched.
  return reply_ ? reply_(*parameters, result, exception) : S_OK;
}

HRESULT RecordingFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  // Only IDispatch is refused; other interfaces are still looked up on the new object.
  if (!givesDispatch_ && IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
  auto* made = new RecordingDispatch({L"Display"});
  made_.push_back(made);  // the factory keeps the first reference
  // QueryInterface adds the caller's own reference on top of the factory's.
  return made->QueryInterface(iid, object);
}

}  // namespace desktop_tests

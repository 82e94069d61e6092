#include "dispatch_object.h"

#include "journal_text.h"
#include "server.h"

namespace standins {

namespace {

// Answers QueryInterface only inside the server's own apartment: it lets a
// member recognise an object of ours that the client passes back.
const IID kStandinIdentity = {0x6c1f4a10, 0x3b2e, 0x4d7a, {0x9e, 0x51, 0x0a, 0x42, 0x7b, 0x11, 0xc3, 0xff}};

// Put bits are tested before the exact comparisons, so flags 5 (method|put) give "put" and 12 give
// "putref". Flags 3 give "call|get"; flags 16 give "invoke16".
std::wstring VerbOf(WORD flags) {
  if ((flags & DISPATCH_PROPERTYPUTREF) != 0) return L"putref";
  if ((flags & DISPATCH_PROPERTYPUT) != 0) return L"put";
  if (flags == DISPATCH_METHOD) return L"call";
  if (flags == DISPATCH_PROPERTYGET) return L"get";
  if (flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) return L"call|get";
  return L"invoke" + std::to_wstring(flags);
}

// For example, Exception(0, 0x80004005, nullopt) gives "DISP_E_EXCEPTION wcode=0 scode=0x80004005
// desc=null", and a success gives the formatted value alone.
std::wstring FormatOutcome(const Outcome& outcome) {
  if (outcome.result == DISP_E_EXCEPTION) {
    std::wstring text = L"DISP_E_EXCEPTION wcode=" + std::to_wstring(outcome.wCode) + L" scode=" +
                        Hex(static_cast<unsigned long>(outcome.scode)) + L" desc=";
    text += outcome.description ? QuoteText(*outcome.description) : L"null";
    return text;
  }
  if (outcome.Failed()) return L"HRESULT " + Hex(static_cast<unsigned long>(outcome.result));
  return FormatValue(outcome.value.Get());
}

// ExceptionWCode narrows the number to a WORD, so 70000 becomes 4464. Both busy kinds answer
// RPC_E_SERVERCALL_RETRYLATER.
Outcome InjectedOutcome(const Fault& fault) {
  const auto description = fault.hasDescription ? std::optional(fault.description) : std::nullopt;
  switch (fault.kind) {
    case Fault::Kind::ExceptionWCode:
      return Outcome::Exception(static_cast<WORD>(fault.number), 0, description);
    case Fault::Kind::ExceptionSCode:
      return Outcome::Exception(0, fault.number, description);
    case Fault::Kind::HResult:
    case Fault::Kind::UnknownName:
      return Outcome::Failing(fault.number);
    case Fault::Kind::BusyFor:
    case Fault::Kind::BusyCalls:
      return Outcome::Failing(RPC_E_SERVERCALL_RETRYLATER);
    case Fault::Kind::ResultI4:
      return Outcome::Number(fault.number);
    case Fault::Kind::ResultNull:
      return Outcome::Object(nullptr);
    case Fault::Kind::ResultEmpty:
    // A dying call has no outcome of its own; Invoke lets the process die.
    case Fault::Kind::Dies:
    case Fault::Kind::DiesAfter:
      break;
  }
  // ResultEmpty and the dying kinds reach here: S_OK with a default value.
  return {};
}

// "null" for no pointer, the object's journal name for one of ours, "foreign" for any other.
std::wstring ObjectText(IUnknown* pointer) {
  if (pointer == nullptr) return L"null";
  const StandinObject* object = StandinObject::FromInterface(pointer);
  return object != nullptr ? object->Name() : L"foreign";
}

}  // namespace

// No AddRef: the outcome takes over the caller's reference. A null object gives VT_DISPATCH with a
// null pointer, which is how ResultNull is answered.
Outcome Outcome::Object(StandinObject* object) {
  Outcome outcome;
  outcome.value.Get().vt = VT_DISPATCH;
  outcome.value.Get().pdispVal = object;
  return outcome;
}

Outcome Outcome::Text(std::wstring_view text) {
  Outcome outcome;
  outcome.value.Get().bstrVal = UniqueBstr(text).Detach();
  outcome.value.Get().vt = VT_BSTR;
  return outcome;
}

Outcome Outcome::Number(long number) {
  Outcome outcome;
  outcome.value.Get().vt = VT_I4;
  outcome.value.Get().lVal = number;
  return outcome;
}

// Invoke reports scode as 0 whenever wCode is not 0.
Outcome Outcome::Exception(WORD wCode, SCODE scode, std::optional<std::wstring> description) {
  Outcome outcome;
  outcome.result = DISP_E_EXCEPTION;
  outcome.wCode = wCode;
  outcome.scode = scode;
  outcome.description = std::move(description);
  return outcome;
}

Outcome Outcome::Failing(HRESULT result) {
  Outcome outcome;
  outcome.result = result;
  return outcome;
}

// members_ is declared before spelling_, so its size is already known when spelling_ is sized to
// one empty spelling per member.
StandinObject::StandinObject(Server& server, std::wstring_view kind, std::initializer_list<MemberInfo> members)
    : server_(server), name_(server.NextObjectName(kind)), members_(members), spelling_(members_.size()) {
  server_.ObjectCreated();
}

// Every object's end shows in the journal as "release <name>", and the server's count of live
// objects drops.
StandinObject::~StandinObject() {
  server_.GetJournal().Write(L"release " + name_);
  server_.ObjectDestroyed();
}

StandinObject* StandinObject::FromInterface(IUnknown* pointer) {
  if (pointer == nullptr) return nullptr;
  ComPtr<IDispatch> identity;
  // Only a pointer whose QueryInterface accepts the private identity IID counts as ours; any
  // failure means foreign.
  if (FAILED(pointer->QueryInterface(kStandinIdentity, reinterpret_cast<void**>(&identity)))) return nullptr;
  // The identity is the object itself; the reference taken by the query goes
  // with `identity`, the caller's own reference keeps it alive.
  return static_cast<StandinObject*>(identity.Get());
}

// Accepts the identity IID alone.
bool StandinObject::Answers(REFIID iid) const { return IsEqualIID(iid, kStandinIdentity); }

HRESULT StandinObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // A death that is due happens at a lookup as well as at a call.
  server_.DieIfDue();
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  // Every slot starts unknown, so names after the first stay DISPID_UNKNOWN.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const std::wstring_view spelled = names[0] != nullptr ? names[0] : L"";
  // A lookup fault for this spelling makes the name unknown even when a member matches it.
  const bool injected = server_.TakeLookupFault(spelled) != nullptr;
  for (std::size_t i = 0; !injected && i < members_.size(); ++i) {
    if (SameName(members_[i].name, spelled)) {
      // The spelling is kept even when extra names then make the lookup fail.
      spelling_[i] = spelled;
      ids[0] = static_cast<DISPID>(i + 1);
      // Named arguments: the stand-ins have none.
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
  }
  // Successful lookups write no line of their own; their spelling shows in the call's line.
  server_.GetJournal().Write(L"lookup " + name_ + L"." + std::wstring(spelled) + L" -> DISP_E_UNKNOWNNAME" +
                             (injected ? L" [injected]" : L""));
  return DISP_E_UNKNOWNNAME;
}

HRESULT StandinObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                              EXCEPINFO* exception, UINT* argumentError) {
  server_.DieIfDue();
  // DISPIDs run from 1 to the member count, so 0 (DISPID_VALUE) and negative ones such as -4 are
  // journaled as not found.
  if (id < 1 || static_cast<std::size_t>(id) > members_.size()) {
    server_.GetJournal().Write(VerbOf(flags) + L" " + name_ + L".<dispid " + std::to_wstring(id) +
                               L"> -> DISP_E_MEMBERNOTFOUND");
    return DISP_E_MEMBERNOTFOUND;
  }
  const std::size_t member = static_cast<std::size_t>(id) - 1;
  // A call whose name was not looked up just before shows the member's own
  // name, marked: a client that caches DISPIDs shows up in the journal. An
  // attempt turned away as busy leaves the lookup to the attempt that runs.
  const std::wstring spelled = spelling_[member].empty() ? std::wstring(members_[member].name) + L"[no lookup]"
                                                         : spelling_[member];

  const std::vector<const VARIANT*> arguments = InSourceOrder(parameters);

  std::wstring line = VerbOf(flags) + L" " + name_ + L"." + spelled + L"(";
  for (std::size_t i = 0; i < arguments.size(); ++i) line += (i == 0 ? L"" : L", ") + FormatValue(*arguments[i]);
  line += L")";

  // With no DISPPARAMS there are no named arguments, which also keeps the put check below from
  // reading rgdispidNamedArgs.
  const UINT namedCount = parameters != nullptr ? parameters->cNamedArgs : 0;
  InvokeKind kind = InvokeKind::Method;
  HRESULT refusal = S_OK;
  // A put needs a property member, exactly one argument and exactly one named argument,
  // DISPID_PROPERTYPUT.
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
    kind = InvokeKind::Put;
    if (members_[member].access != Access::Property)
      refusal = DISP_E_MEMBERNOTFOUND;
    else if (arguments.size() != 1 || namedCount != 1 || parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      refusal = DISP_E_PARAMNOTFOUND;
  } else if (namedCount != 0) {
    // Outside a put, any named argument is refused.
    refusal = DISP_E_NONAMEDARGS;
  } else if (members_[member].access == Access::Property) {
    kind = InvokeKind::Get;
    // A property reads for any flags that hold the get bit, so flags 3 pass and flags 1 alone are
    // refused.
    if ((flags & DISPATCH_PROPERTYGET) == 0) refusal = DISP_E_MEMBERNOTFOUND;
  } else if ((flags & DISPATCH_METHOD) == 0) {
    // A method needs the method bit, so flags 3 also reach a method.
    refusal = DISP_E_MEMBERNOTFOUND;
  }

  Outcome outcome;
  std::wstring mark;
  bool turnedAway = false;
  // A refused call never reaches TakeCallFault, so it uses up no fault.
  if (refusal != S_OK) {
    outcome = Outcome::Failing(refusal);
  } else if (const Fault* fault = server_.TakeCallFault(spelled)) {
    // The line is written before Die so the journal shows the call even though no answer follows.
    if (fault->kind == Fault::Kind::Dies) {
      server_.GetJournal().Write(line + L" -> [dies]");
      server_.Die();
    }
    // The member really runs and its answer is journaled and returned; the server is only told to
    // die after answering.
    if (fault->kind == Fault::Kind::DiesAfter) {
      outcome = Call(member, kind, arguments);
      mark = L" [dies after]";
      server_.DieAfterAnswer();
    } else {
      outcome = InjectedOutcome(*fault);
      // A busy answer keeps the spelling, so the retry that runs still shows the client's name.
      turnedAway = IsBusy(fault->kind);
      mark = turnedAway ? L" [busy]" : L" [injected]";
    }
  } else {
    outcome = Call(member, kind, arguments);
  }
  // Clearing makes the next call without a lookup show "[no lookup]".
  if (!turnedAway) spelling_[member].clear();

  line += L" -> " + FormatOutcome(outcome) + mark;
  server_.GetJournal().Write(line);
  for (const std::wstring& observation : outcome.observations) server_.GetJournal().Write(L"observe " + observation);

  if (outcome.result == DISP_E_EXCEPTION) {
    if (exception != nullptr) {
      *exception = EXCEPINFO{};
      exception->wCode = outcome.wCode;
      // EXCEPINFO carries either wCode or scode, not both.
      exception->scode = outcome.wCode != 0 ? 0 : outcome.scode;
      exception->bstrSource = UniqueBstr(server_.Definition().clientName).Detach();
      if (outcome.description) exception->bstrDescription = UniqueBstr(*outcome.description).Detach();
    }
    return DISP_E_EXCEPTION;
  }
  if (outcome.Failed()) {
    // The argument index is set to 0 for every failure.
    if (argumentError != nullptr) *argumentError = 0;
    return outcome.result;
  }
  // With no result pointer, the value stays in the outcome.
  if (result != nullptr) *result = outcome.value.Detach();
  return S_OK;
}

// For example, VARIANT_TRUE shows as "VT_BOOL -1", and a by-reference VARIANT shows both layers,
// "VT_BYREF|VT_VARIANT VT_BSTR \"x\"". Types without a case, such as VT_R8, show their name only.
std::wstring FormatValue(const VARIANT& value) {
  const std::wstring type = VarTypeName(value.vt);
  const bool byRef = (value.vt & VT_BYREF) != 0;
  switch (value.vt & ~VT_BYREF) {
    case VT_BSTR: {
      // All of its characters, embedded NULs included.
      const BSTR text = byRef ? (value.pbstrVal != nullptr ? *value.pbstrVal : nullptr) : value.bstrVal;
      return type + L" " + (text != nullptr ? JournalText(std::wstring_view(text, SysStringLen(text))) : L"null");
    }
    case VT_I2:
      return type + L" " + std::to_wstring(byRef ? *value.piVal : value.iVal);
    case VT_I4:
      return type + L" " + std::to_wstring(byRef ? *value.plVal : value.lVal);
    case VT_BOOL:
      return type + L" " + std::to_wstring(byRef ? *value.pboolVal : value.boolVal);
    case VT_ERROR:
      return type + L" " + Hex(static_cast<unsigned long>(byRef ? *value.pscode : value.scode));
    case VT_DISPATCH:
      return type + L" " + ObjectText(byRef ? *value.ppdispVal : value.pdispVal);
    case VT_UNKNOWN:
      return type + L" " + ObjectText(byRef ? *value.ppunkVal : value.punkVal);
    case VT_VARIANT:
      return byRef && value.pvarVal != nullptr ? type + L" " + FormatValue(*value.pvarVal) : type;
    default:
      return type;
  }
}

// Takes a BSTR by value or by reference, and a by-reference VARIANT by recursion. A null BSTR
// gives an empty string rather than nullopt.
std::optional<std::wstring> StringArgument(const VARIANT& value) {
  BSTR text = nullptr;
  if (value.vt == VT_BSTR)
    text = value.bstrVal;
  else if (value.vt == (VT_BSTR | VT_BYREF) && value.pbstrVal != nullptr)
    text = *value.pbstrVal;
  else if (value.vt == (VT_VARIANT | VT_BYREF) && value.pvarVal != nullptr)
    return StringArgument(*value.pvarVal);
  else
    return std::nullopt;
  return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

std::optional<long> NumberArgument(const VARIANT& value) {
  UniqueVariant number;
  // VariantChangeType only reads its source, whatever its signature says.
  if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_I4))) return std::nullopt;
  return number.Get().lVal;
}

std::wstring DisplayText(const VARIANT& value) {
  // Strings are taken directly so that embedded NULs survive; other types go through a conversion
  // to VT_BSTR.
  if (const std::optional<std::wstring> text = StringArgument(value)) return *text;
  UniqueVariant text;
  if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR)) || text.Get().bstrVal == nullptr)
    return {};
  return std::wstring(text.Get().bstrVal, SysStringLen(text.Get().bstrVal));
}

bool ClientCanOpen(const std::wstring& source) {
  const auto isDriveLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
  // "C:\a.txt" and "\\host\share\a.txt" pass. "C:a.txt" and "a.txt" are rejected before any open.
  const bool driveAndRoot = source.size() >= 3 && isDriveLetter(source[0]) && source[1] == L':' && source[2] == L'\\';
  if (!driveAndRoot && !source.starts_with(L"\\\\")) return false;
  const UniqueHandle file(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid();
}

}  // namespace standins

/*
 * Gives a control's accessible object a chosen name by subclassing the control. SetAccessibleName
 * keeps a NamedControl in the control's GWLP_USERDATA and swaps in NamedControlProc. That
 * procedure answers each WM_GETOBJECT for the client area by wrapping the system's standard object
 * in a NamedAccessible, which answers the name for the control itself and forwards every other
 * call. WM_NCDESTROY puts the original procedure back and frees the NamedControl. oleacc.dll is
 * loaded at the first such question.
 */
#include "shell/win32/accessible_name.h"

#include <oleacc.h>

#include <memory>
#include <new>
#include <utility>

#include "platform/win32/com_object.h"
#include "platform/win32/owners.h"
#include "platform/win32/system_library.h"

namespace shell::win32 {
namespace {

using platform::win32::ComPtr;

// Only a VT_I4 child of CHILDID_SELF means the control itself; any other child, such as an element
// inside it, keeps the system's answers.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's accessible object of the control, with another name. Both
// interfaces that AccessibleObjectFromWindow and WindowFromAccessibleObject
// ask for answer for the same object; everything but the name is the
// system's.
class NamedAccessible final : public platform::win32::ComObject<IAccessible>, public IOleWindow {
 public:
  // Takes over the reference to the standard object; name is kept as a pointer, not copied.
  NamedAccessible(ComPtr<IAccessible> standard, HWND control, const wchar_t* name)
      : standard_(std::move(standard)), control_(control), name_(name) {}

  // IOleWindow has an IUnknown of its own: it is answered by the one object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // Only IOleWindow is answered here, through its own base so that the pointer has that
    // interface's layout; a null out pointer and every other IID go to ComObject.
    if (object == nullptr || !IsEqualIID(iid, IID_IOleWindow)) return ComObject::QueryInterface(iid, object);
    *object = static_cast<IOleWindow*>(this);
    AddRef();
    return S_OK;
  }
  // Both bases declare AddRef and Release; these overrides send both to ComObject's one count, so
  // a reference taken through IOleWindow keeps the same object alive.
  ULONG STDMETHODCALLTYPE AddRef() override { return ComObject::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return ComObject::Release(); }

  // Gives the control, which is how WindowFromAccessibleObject finds the window behind this
  // object.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = control_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // Only the control itself gets name_. SysAllocString copies it into a new BSTR for the caller to
  // free, and a null copy means memory ran out.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child)) return standard_->get_accName(child, name);
    if (name == nullptr) return E_POINTER;
    *name = SysAllocString(name_);
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // The IDispatch methods go to the system's object unchanged.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override {
    return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, badArgument);
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return standard_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return standard_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
  // Setting a name goes to the system's object, yet get_accName still answers name_ for the
  // control itself.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  // True only for IDispatch, which IAccessible derives from, so one vtable serves both.
  bool Answers(REFIID iid) const override { return IsEqualIID(iid, IID_IDispatch); }

  ComPtr<IAccessible> standard_;
  HWND control_;
  const wchar_t* name_;
};

// oleacc.dll answers screen readers alone: it is loaded at their first
// question rather than at every start, and kept until the program ends, as
// the objects it makes run its code for as long as a screen reader holds them.
struct Oleacc {
  // Declared first, so the library is loaded before the two lookups below run. A lookup that fails
  // leaves nullptr, which AnswerWithName checks.
  platform::win32::SystemLibrary library{L"oleacc.dll"};
  decltype(CreateStdAccessibleObject)* createStdAccessibleObject =
      library.Find<decltype(CreateStdAccessibleObject)>("CreateStdAccessibleObject");
  decltype(LresultFromObject)* lresultFromObject = library.Find<decltype(LresultFromObject)>("LresultFromObject");
};

const Oleacc& LoadedOleacc() {
  // Built on the first call, with C++ making that initialisation happen once even across threads,
  // and kept until the program ends.
  static const Oleacc oleacc;
  return oleacc;
}

// What the subclassed control keeps in its user data.
struct NamedControl {
  WNDPROC original;
  const wchar_t* name;
};

// The answer to WM_GETOBJECT for the control's client area, or 0 to let the
// system make its own object after all.
LRESULT AnswerWithName(HWND control, WPARAM wParam, const wchar_t* name) {
  const Oleacc& oleacc = LoadedOleacc();
  // Each failure returns 0, so the caller falls through to the original procedure and the system
  // makes its usual object.
  if (oleacc.createStdAccessibleObject == nullptr || oleacc.lresultFromObject == nullptr) return 0;
  ComPtr<IAccessible> standard;
  if (FAILED(oleacc.createStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&standard)))) {
    return 0;
  }
  // nothrow turns an allocation failure into a null pointer rather than an exception escaping a
  // window procedure.
  const ComPtr<IAccessible> named(new (std::nothrow) NamedAccessible(std::move(standard), control, name));
  if (!named) return 0;
  // A failure comes back as a negative HRESULT.
  const LRESULT answer = oleacc.lresultFromObject(__uuidof(IAccessible), wParam, named.Get());
  return answer > 0 ? answer : 0;
}

LRESULT CALLBACK NamedControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  // Not null here: SetAccessibleName stores it before installing this procedure.
  auto* named = reinterpret_cast<NamedControl*>(GetWindowLongPtrW(control, GWLP_USERDATA));
  // Copied first because WM_NCDESTROY deletes named before the final call below needs it.
  const WNDPROC original = named->original;
  // The object identifier is a 32-bit value, whatever the width of lParam.
  if (message == WM_GETOBJECT && static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
    if (const LRESULT answer = AnswerWithName(control, wParam, named->name)) return answer;
  } else if (message == WM_NCDESTROY) {
    // The original procedure and empty user data go back before named is freed, and WM_NCDESTROY
    // still reaches the original procedure below.
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    delete named;
  }
  return CallWindowProcW(original, control, message, wParam, lParam);
}

}  // namespace

void SetAccessibleName(HWND control, const wchar_t* name) {
  auto named = std::make_unique<NamedControl>(NamedControl{nullptr, name});
  // User data is set before the procedure is swapped, so the first message NamedControlProc gets
  // finds its NamedControl.
  SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(named.get()));
  named->original =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NamedControlProc)));
  // SetWindowLongPtrW gives 0 when it fails, leaving the old procedure in place; the user data is
  // then cleared and unique_ptr frees the NamedControl.
  if (named->original == nullptr) {
    SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    return;
  }
  named.release();  // freed when the control is destroyed
}

}  // namespace shell::win32

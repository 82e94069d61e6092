// The name a screen reader announces for a control whose label is not the
// static text just before it in the Z order, which is where the system's
// accessible object of a control looks for it.
#pragma once

#include <windows.h>

namespace shell::win32 {

// From now on the control's accessible object answers name. name must
// outlive the control, as a string literal does.
void SetAccessibleName(HWND control, const wchar_t* name);

}  // namespace shell::win32

// DPI calls newer than Windows 7, looked up at run time with the older call
// as the fallback: a direct import of a missing function stops the program
// from starting at all on the older system.
#pragma once

#include <windows.h>

// The window's DPI (Windows 10 1607 and later), else the system's.
[[nodiscard]] UINT WindowDpi(HWND window);

// AdjustWindowRectExForDpi (Windows 10 1607 and later), else
// AdjustWindowRectEx, whose frame sizes are the system DPI's.
void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

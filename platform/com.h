#pragma once
// The one include for COM and the few Win32 names that portable code uses. On Windows these are the real
// platform headers; elsewhere our own stand-ins with the same names and shapes, so that the code above
// compiles unchanged against either. Write COM string literals as OLESTR("...").

#ifdef _WIN32
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#else
#include "platform/com/Declarations.h"
#endif

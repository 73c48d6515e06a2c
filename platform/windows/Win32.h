#pragma once
// The system headers as the Windows backend includes them: the ANSI forms of
// every call, no min/max macros, and only the parts of <windows.h> that the
// backend uses. Included by platform/windows/ and the Windows-only tests.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#undef UNICODE
#undef _UNICODE

#include <windows.h>

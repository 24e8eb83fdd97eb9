// The POSIX implementation reaching for Windows' headers and the Windows implementation's helpers.
#include <windows.h>

#include "system/windows/wide_text.hpp"

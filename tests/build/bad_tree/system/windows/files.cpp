// The seam's Windows implementation: Windows' headers and its own helpers are its to include.
#include <io.h>
#include <windows.h>

#include "system/files.hpp"
#include "system/windows/wide_text.hpp"

// A service reaching for Windows' headers past the seam.
#include <windows.h>

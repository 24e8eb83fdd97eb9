// The window's display file on Windows may include Windows' headers too.
#include <SDL_syswm.h>
#include <windows.h>

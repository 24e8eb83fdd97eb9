// The window host reaching for its platform's own headers, which only its display file may include.
#include <SDL_syswm.h>
#include <unistd.h>

#include <SDL.h>

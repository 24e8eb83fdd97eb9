// The window host's own file: SDL is allowed, its platform window and the system's calls are not.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

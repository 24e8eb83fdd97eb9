// The window's X11 display watch is the one host file that may reach its platform: allowed.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/hosts/host_sdl.hpp"

// The window host's own files may use SDL's headers.
#include <SDL_keycode.h>

#include "platform/hosts/host_sdl_keys.hpp"

// The window's display file is the one that may include its platform's headers.
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

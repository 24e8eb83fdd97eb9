// The page's files are held in memory: its part of the seam calls no system.
#include "system/files.hpp"
#include <unistd.h>

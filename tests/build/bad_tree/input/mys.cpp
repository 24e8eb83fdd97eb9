// Everything here is allowed.
#include <cstdint>

#include "game/hra.hpp"
#include "platform/mouse_driver.hpp"

// A run tool reaching the program's host factory: from the include root, from its own folder, and angled.
#include "make_host.hpp"
#include "../../make_host.hpp"
#include <make_host.hpp>

// A run tool reaching the program's host factory, from the include root and from its own folder.
#include "make_host.hpp"
#include "../../make_host.hpp"

// A folder under a layer's folder is no part of that layer.
#include "platform/graph.hpp"

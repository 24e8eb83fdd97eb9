// A service calling the system itself rather than through system/.
#include  <csignal>
#  include <unistd.h>

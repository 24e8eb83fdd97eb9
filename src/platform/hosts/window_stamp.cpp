// SPDX-License-Identifier: MIT
// The window module's stamp (module_stamp.hpp): its build's version and interface, given by the build
// (cmake/module_identity.cmake), and the size and checksum that cmake/stamp_module.py writes over the zeros
// once the file has its final form. The program reads it from the file; nothing in the module uses it, so it
// is kept by the linker on purpose.

#include "platform/hosts/module_stamp.hpp"

extern "C" {
extern const platform::ModuleStamp VrtulnikWindowStamp;
[[gnu::used]] const platform::ModuleStamp VrtulnikWindowStamp = {
    VRTULNIK_MODULE_STAMP_MARK, VRTULNIK_MODULE_VERSION, VRTULNIK_MODULE_INTERFACE, 0, 0};
}

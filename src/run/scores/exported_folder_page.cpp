// SPDX-License-Identifier: MIT
// The page's export: the page shows its table itself and writes no folder, so --export is refused and the
// file system's code stays out of the download.

#include "run/scores/exported_table.hpp"

#include "run/files/plain_text.hpp"

namespace run {

bool ExportTable(std::span<const JudgedGame>, const TableChoice&, const std::string& folder,
                 const std::optional<std::string>&, std::string& error) {
    error = Printable(folder, PathLimit) + ": the page exports no table (the desktop's vrtulnik does)";
    return false;
}

}  // namespace run

// SPDX-License-Identifier: MIT
#pragma once
// --scores --export: the table as a small static page anyone can put on a web server, the ranked recordings
// beside it, and with --site the built page too, each entry linked to its playback there.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/scores/ranking.hpp"

namespace run {

// A recording as it is shared: its "# command:" and "# address:" lines left out and a taken-over game's file
// named without its folder, every other byte as it was, so that it still verifies.
std::string SharedRecording(std::string_view text);

// The tables a page of table shows: table, and with the hall of fame the taken-over games' too.
std::vector<TableChoice> TablesShown(const TableChoice& table);

// The page's index.html for the table chosen (and for the hall of fame the taken-over games'), in the
// language of the messages; withSite links each entry to site/index.html?play=../NAME.
std::string TablePage(std::span<const JudgedGame> games, const TableChoice& table, bool withSite);

// Writes the page, the ranked recordings and the site (when given) into folder, made whole beside it and
// then put under its name, replacing an earlier export there; false with "PATH: why", nothing changed.
bool ExportTable(std::span<const JudgedGame> games, const TableChoice& table, const std::string& folder,
                 const std::optional<std::string>& site, std::string& error);

}  // namespace run

// SPDX-License-Identifier: MIT
#include "run/scores/exported_table.hpp"

#include <vector>

#include "run/files/plain_text.hpp"
#include "run/scores/scores_text.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

using texts::Format;
using texts::Tr;

std::string NameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Each character is replaced in one pass, so the '&' of an entity just written isn't escaped
// again. Both quotes are covered, which lets the result stand inside an attribute.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// A name as a part of an address: every byte but the unreserved ones as %XX.
std::string AddressPart(std::string_view name) {
    std::string out;
    for (const char c : name) {
        // Bytes above 127 may be negative as char, and the shift below would then give a wrong
        // index. As unsigned, the two bytes C3 A9 become "%C3%A9".
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_' ||
            u == '.' || u == '~') {
            out += c;
        } else {
            out += '%';
            out += "0123456789ABCDEF"[u >> 4];
            out += "0123456789ABCDEF"[u & 15u];
        }
    }
    return out;
}

// Builds one table with its rows in RankTable's order. The rank shown is the position in that list
// plus one, so games with equal figures still get different numbers.
std::string TableHtml(const TableChoice& table, std::span<const JudgedGame> games, bool withSite) {
    std::string html = "<h2>" + Escaped(TableTitle(table)) + "</h2>\n<table>\n<tr>";
    for (const std::string_view heading : {std::string_view("#"), Tr("hits"), Tr("enemies"), Tr("shots"), Tr("enemy %"),
                                           Tr("shot %"), Tr("lives"), Tr("time"), Tr("date (UTC)"), Tr("recording")})
        html += "<th>" + Escaped(heading) + "</th>";
    // An empty heading for the play links, so that the heading row has as many cells as the
    // others.
    if (withSite) html += "<th></th>";
    html += "</tr>\n";
    const std::vector<std::size_t> ranked = RankTable(games, table);
    for (std::size_t rank = 0; rank < ranked.size(); ++rank) {
        const JudgedGame& game = games[ranked[rank]];
        // A game without ranked figures would show zeros rather than stop the page.
        const ReportFigures f = RankedFigures(game).value_or(ReportFigures{});
        const std::string name = NameOf(game.Game.Path);
        html += "<tr><td>" + std::to_string(rank + 1) + ".</td>";
        for (const int n : {f.Hits, f.Enemies, f.Shots}) html += "<td>" + std::to_string(n) + "</td>";
        html += "<td>" + std::to_string(f.EnemyRate) + " %</td><td>" + std::to_string(f.ShotRate) + " %</td>";
        html += "<td>" + std::to_string(f.Lives) + "</td><td>" + MinutesSeconds(GameTimeOf(game)) + "</td>";
        html += "<td>" + Escaped(DateShown(game.Game.Date)) + "</td>";
        // The link carries the exact bytes of the name, percent-encoded, while the visible text
        // goes through Printable; the two may differ. The bare name suffices, as the recordings
        // lie beside the page.
        html += "<td><a href=\"" + Escaped(AddressPart(name)) + "\">" + Escaped(Printable(name, PathLimit)) + "</a></td>";
        // The playback page lies one folder down, in site, so its play parameter needs "../" to
        // reach the recording.
        if (withSite)
            html += "<td><a href=\"site/index.html?play=../" + Escaped(AddressPart(name)) + "\">" +
                    Escaped(Tr("play")) + "</a></td>";
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

}  // namespace

// Both TablePage and the export's copying go through this list, so the recordings copied are those
// the page links to. Only the hall of fame adds a second table, for the same adapter.
std::vector<TableChoice> TablesShown(const TableChoice& table) {
    std::vector<TableChoice> tables{table};
    if (table.Kind == TableKind::HallOfFame) tables.push_back({TableKind::TakenOver, table.Adapter, {}});
    return tables;
}

std::string SharedRecording(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // The line keeps its '\n', and a last line without one is taken as it is, so lines copied
        // through keep their exact bytes.
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        // Must come before the continue statements below, or a skipped line would be read again
        // for ever.
        text.remove_prefix(line.size());
        // How and where the program was started may name the player's folders, or the page's address.
        if (line.starts_with("# command:") || line.starts_with("# address:")) continue;
        if (line.starts_with("# taken-over: ")) {
            // 14 is the length of "# taken-over: ".
            const std::string_view rest = line.substr(14);
            // The last " at " is the divider, since a folder's name may hold one too: "/my at
            // home/a.txt at 5" becomes "a.txt at 5".
            const std::size_t at = rest.rfind(" at ");
            if (at != std::string_view::npos) {
                out += "# taken-over: " + NameOf(rest.substr(0, at));
                out += rest.substr(at);
                continue;
            }
        }
        out += line;
    }
    return out;
}

// The page holds its style inline and needs no other file to be shown. Titles and translated texts
// pass through Escaped, while the markup around them is literal.
std::string TablePage(std::span<const JudgedGame> games, const TableChoice& table, bool withSite) {
    const bool czech = texts::CurrentLanguage() == texts::Language::Czech;
    const std::string title = TableTitle(table);
    std::string html = std::string("<!DOCTYPE html>\n<html lang=\"") + (czech ? "cs" : "en") + "\">\n<head>\n" +
                       "<meta charset=\"utf-8\">\n<title>Vrtulnik: " + Escaped(title) + "</title>\n" +
                       "<style>body{font-family:sans-serif;background:#000;color:#aaa}"
                       "table{border-collapse:collapse}td,th{padding:2px 8px;text-align:right}"
                       "a{color:#5ff}</style>\n</head>\n<body>\n<h1>Vrtulnik</h1>\n";
    for (const TableChoice& shown : TablesShown(table)) html += TableHtml(shown, games, withSite);
    html += "<p>" + Escaped(Tr("Each game is its recording: replayed, it draws exactly the report it claims. "
                               "That says nothing of who or what played it.")) + "</p>\n</body>\n</html>\n";
    return html;
}

}  // namespace run

// SPDX-License-Identifier: MIT
#include "run/scores/exported_table.hpp"

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "run/files/output_file.hpp"
#include "run/files/plain_text.hpp"
#include "run/scores/scores_text.hpp"
#include "system/files.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {

namespace fs = std::filesystem;
using texts::Format;
using texts::Tr;

constexpr std::size_t LargestRecording = 256u << 20;

fs::path PathOf(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

std::string NameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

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

// The tables the page shows: the one chosen, and with the hall of fame the taken-over games'.
std::vector<TableChoice> TablesShown(const TableChoice& table) {
    std::vector<TableChoice> tables{table};
    if (table.Kind == TableKind::HallOfFame) tables.push_back({TableKind::TakenOver, table.Adapter, {}});
    return tables;
}

std::string TableHtml(const TableChoice& table, std::span<const JudgedGame> games, bool withSite) {
    std::string html = "<h2>" + Escaped(TableTitle(table)) + "</h2>\n<table>\n<tr>";
    for (const std::string_view heading : {std::string_view("#"), Tr("hits"), Tr("enemies"), Tr("shots"), Tr("enemy %"),
                                           Tr("shot %"), Tr("lives"), Tr("time"), Tr("date (UTC)"), Tr("recording")})
        html += "<th>" + Escaped(heading) + "</th>";
    if (withSite) html += "<th></th>";
    html += "</tr>\n";
    const std::vector<std::size_t> ranked = RankTable(games, table);
    for (std::size_t rank = 0; rank < ranked.size(); ++rank) {
        const JudgedGame& game = games[ranked[rank]];
        const ReportFigures f = RankedFigures(game).value_or(ReportFigures{});
        const std::string name = NameOf(game.Game.Path);
        html += "<tr><td>" + std::to_string(rank + 1) + ".</td>";
        for (const int n : {f.Hits, f.Enemies, f.Shots}) html += "<td>" + std::to_string(n) + "</td>";
        html += "<td>" + std::to_string(f.EnemyRate) + " %</td><td>" + std::to_string(f.ShotRate) + " %</td>";
        html += "<td>" + std::to_string(f.Lives) + "</td><td>" + MinutesSeconds(GameTimeOf(game)) + "</td>";
        html += "<td>" + Escaped(DateShown(game.Game.Date)) + "</td>";
        html += "<td><a href=\"" + Escaped(AddressPart(name)) + "\">" + Escaped(Printable(name, PathLimit)) + "</a></td>";
        if (withSite)
            html += "<td><a href=\"site/index.html?play=../" + Escaped(AddressPart(name)) + "\">" +
                    Escaped(Tr("play")) + "</a></td>";
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

bool WriteFile(const fs::path& path, std::string_view text, std::string& error) {
    OutputFile file;
    const std::u8string name = path.u8string();
    if (!file.Open(std::string(name.begin(), name.end()), error)) return false;
    file.Write(text);
    return file.Commit(error);
}

std::string Why(const fs::path& path, const std::error_code& code) {
    const std::u8string name = path.u8string();
    return Printable(std::string(name.begin(), name.end()), PathLimit) + ": " + texts::ErrorText(code.value());
}

// Writes everything into the fresh folder staging; false with the reason.
bool Stage(std::span<const JudgedGame> games, const TableChoice& table, const fs::path& staging,
           const std::optional<std::string>& site, std::string& error) {
    std::set<std::string> copied;
    for (const TableChoice& shown : TablesShown(table)) {
        for (const std::size_t i : RankTable(games, shown)) {
            const std::string name = NameOf(games[i].Game.Path);
            if (!copied.insert(name).second) continue;
            std::string text;
            int code = 0;
            if (sys::ReadSmallFile(games[i].Game.Path, LargestRecording, text, code) != sys::ReadOutcome::Read) {
                error = Printable(games[i].Game.Path, PathLimit) + ": " +
                        (code != 0 ? texts::ErrorText(code) : std::string(Tr("not a regular file")));
                return false;
            }
            if (!WriteFile(staging / PathOf(name), SharedRecording(text), error)) return false;
        }
    }
    if (site) {
        std::error_code code;
        if (!fs::is_regular_file(PathOf(*site) / "index.html", code)) {
            error = Format(Tr("%s: not a built page (it has no index.html)"), {Printable(*site, PathLimit)});
            return false;
        }
        fs::copy(PathOf(*site), staging / "site", fs::copy_options::recursive, code);
        if (code) {
            error = Why(PathOf(*site), code);
            return false;
        }
    }
    return WriteFile(staging / "index.html", TablePage(games, table, site.has_value()), error);
}

}  // namespace

std::string SharedRecording(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        // How and where the program was started may name the player's folders, or the page's address.
        if (line.starts_with("# command:") || line.starts_with("# address:")) continue;
        if (line.starts_with("# taken-over: ")) {
            const std::string_view rest = line.substr(14);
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

bool ExportTable(std::span<const JudgedGame> games, const TableChoice& table, const std::string& folder,
                 const std::optional<std::string>& site, std::string& error) {
    const fs::path target = PathOf(folder);
    std::error_code code;
    // An earlier export is replaced; anything else under the name is the player's, and stays.
    const bool there = fs::exists(fs::symlink_status(target, code));
    if (there && (!fs::is_directory(target, code) ||
                  (!fs::is_empty(target, code) && !fs::is_regular_file(target / "index.html", code)))) {
        error = Format(Tr("%s: is there and holds no exported table"), {Printable(folder, PathLimit)});
        return false;
    }
    // The new folder is made beside the old one, so that one rename puts it in place.
    fs::path parent = target.parent_path();
    if (parent.empty()) parent = ".";
    if (fs::create_directories(parent, code); code) {
        error = Why(parent, code);
        return false;
    }
    const std::u8string baseName = target.filename().u8string();
    const std::string base(baseName.begin(), baseName.end());
    fs::path staging;
    for (int n = 0;; ++n) {
        staging = parent / PathOf("." + base + ".new-" + std::to_string(n));
        if (fs::create_directory(staging, code)) break;
        if (code || n > 1000) {
            error = Why(staging, code);
            return false;
        }
    }
    const auto drop = [](const fs::path& path) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    };
    if (!Stage(games, table, staging, site, error)) {
        drop(staging);
        return false;
    }
    const fs::path old = parent / PathOf("." + base + ".old");
    drop(old);
    if (there) {
        fs::rename(target, old, code);
        if (code) {
            error = Why(target, code);
            drop(staging);
            return false;
        }
    }
    fs::rename(staging, target, code);
    if (code) {
        error = Why(target, code);
        // The earlier export goes back where it was.
        if (there) fs::rename(old, target, code);
        drop(staging);
        return false;
    }
    drop(old);
    return true;
}

}  // namespace run

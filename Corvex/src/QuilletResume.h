// What the torrent engine reads back from its resume folder, apart from the session so that it can
// be tried on any bytes: the index of .torrent paths and a torrent's resume file.
#pragma once
#include <libtorrent/add_torrent_params.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Corvex::quillet {

// The index of .torrent paths: path -> info-hash (40 lower-case hex digits). Entries whose value is no
// info-hash are left out.
std::map<std::string, std::string> readPathIndex(const std::vector<char>& bytes);
// The info-hash of parameters, 40 hex digits; all zeros when they have none.
std::string hashOf(const libtorrent::add_torrent_params& params);
// The resume file of the torrent with this info-hash (as hashOf gives it), or nothing (why says what)
// when it does not read or holds another torrent.
std::optional<libtorrent::add_torrent_params> readResume(const std::vector<char>& bytes, const std::string& hash,
                                                          std::string* why);
// Entries that must never be written (pad files, links, names leaving the save folder) stay unwanted
// whatever the stored selection says, and a stored renaming never leaves the save folder.
void restrictSelection(libtorrent::add_torrent_params& params);

}  // namespace Corvex::quillet

// The files the torrent engine reads back from its resume folder at start: the index of .torrent paths
// (first byte even) and a torrent's resume data (first byte odd). What reads must hold only what the
// engine may act on: index values that are info-hashes, resume data of the torrent asked for only, and
// a selection that wants no entry which must never be written.
#include <libtorrent/read_resume_data.hpp>
#include <libtorrent/torrent_info.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corvex/AppleQuillet.h"
#include "QuilletResume.h"

namespace lt = libtorrent;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool isHash(const std::string& text)
{
    if (text.size() != 40)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<char> bytes(data + 1, data + size);
    if (data[0] % 2 == 0) {
        for (const auto& [path, hash] : Corvex::quillet::readPathIndex(bytes))
            check(isHash(hash));
        return 0;
    }
    // Read as the resume file of the torrent it names, and of another one, which must not take it.
    lt::error_code ec;
    const std::string own = Corvex::quillet::hashOf(
        lt::read_resume_data(lt::span<const char>(bytes.data(), static_cast<long>(bytes.size())), ec));
    std::string why;
    const std::string other = own == std::string(40, 'f') ? std::string(40, 'e') : std::string(40, 'f');
    check(!Corvex::quillet::readResume(bytes, other, &why) && !why.empty());
    why.clear();
    auto params = Corvex::quillet::readResume(bytes, own, &why);
    if (!params) {
        check(!why.empty());
        return 0;
    }
    check(Corvex::quillet::hashOf(*params) == own);
    Corvex::quillet::restrictSelection(*params);
    if (!params->ti)
        return 0;
    const lt::file_storage& fs = params->ti->files();
    check(params->file_priorities.size() >= static_cast<size_t>(fs.num_files()));
    for (const lt::file_index_t i : fs.file_range()) {
        const auto renamed = params->renamed_files.find(i);
        const std::string path = renamed != params->renamed_files.end() ? renamed->second : fs.file_path(i);
        const bool usable = !fs.pad_file_at(i) && !(fs.file_flags(i) & lt::file_storage::flag_symlink) &&
                            Corvex::AppleQuillet::isSafeRelativePath(path);
        if (!usable)
            check(params->file_priorities[static_cast<size_t>(static_cast<int>(i))] == lt::dont_download);
    }
    return 0;
}

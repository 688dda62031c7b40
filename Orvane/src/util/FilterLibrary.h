// libavfilter, opened on first use: only interlaced pictures need it, and its dependencies are a large
// part of what a player would otherwise load and map at start.
#pragma once

#include <cstdint>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

struct FilterLibrary {
    decltype(&::avfilter_graph_alloc) graphAlloc = nullptr;
    decltype(&::avfilter_graph_free) graphFree = nullptr;
    decltype(&::avfilter_graph_create_filter) graphCreateFilter = nullptr;
    decltype(&::avfilter_graph_config) graphConfig = nullptr;
    decltype(&::avfilter_get_by_name) getByName = nullptr;
    decltype(&::avfilter_link) link = nullptr;
    decltype(&::av_buffersrc_add_frame_flags) sourceAddFrame = nullptr;
    decltype(&::av_buffersink_get_frame) sinkGetFrame = nullptr;

    // The loaded library, or null (logged once) when it or one of its functions is missing.
    static const FilterLibrary* get();
};

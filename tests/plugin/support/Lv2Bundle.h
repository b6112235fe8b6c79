#pragma once

#include "support/PluginFiles.h"

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace PluginTest
{
// The process's URID map: one table for every world and instance.
class UridMap
{
public:
    static UridMap& get()
    {
        static UridMap instance;
        return instance;
    }

    LV2_URID map(const char* uri)
    {
        const auto it = ids.find(uri);
        if (it != ids.end())
            return it->second;
        uris.emplace_back(uri);
        return ids[uri] = static_cast<LV2_URID>(uris.size());
    }
    const char* unmap(LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature{this,
                            [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->map(uri); }};
    LV2_URID_Unmap unmapFeature{
        this, [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*>(h)->unmap(id); }};

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

// A new world of the built bundle: LV2_PATH names only the build's LV2
// folder, so the plug-in is found by its URI as an installed one would be.
// The plug-in is null when the world holds none of that URI.
inline LilvWorld* loadBundleWorld(const LilvPlugin*& plugin)
{
    ::setenv("LV2_PATH", lv2Folder().c_str(), 1);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, lv2Uri());
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    return world;
}
}

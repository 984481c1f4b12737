// The store's overlay on the local store, which has none to show.
#include "platform/impl/steam_api_seams.h"
#include "platform/impl/steam_api_store.h"

#include <cstdio>
#include <vector>

namespace {

// Read only together with store_is_open(), so the overlay reports enabled just while the store is
// open and a seam has turned it on.
bool g_overlay_enabled = false;
// Holds every recorded overlay request in call order until store_forget_overlay clears it.
std::vector<StoreOverlayCall> g_overlay_calls;

class StoreUtils final : public ISteamUtils {
public:
    bool IsOverlayEnabled() override { return store_is_open() && g_overlay_enabled; }
};

class StoreFriends final : public ISteamFriends {
public:
    // A request that names no user is recorded with user 0.
    void ActivateGameOverlay(const char* dialog) override { record(dialog, 0); }
    void ActivateGameOverlayToUser(const char* dialog, CSteamID user) override
    {
        record(dialog, user.ConvertToUint64());
    }
    const char* GetFriendPersonaName(CSteamID user) override
    {
        return store_user_name(user.ConvertToUint64());
    }

private:
    static void record(const char* dialog, std::uint64_t user)
    {
        // A null dialog is logged and recorded as an empty page name.
        const char* page = dialog ? dialog : "";
        std::fprintf(stderr, "store: the overlay page \"%s\" was asked for; the local store has no overlay\n",
                     page);
        g_overlay_calls.push_back({page, user});
    }
};

StoreUtils g_store_utils;
StoreFriends g_store_friends;

} // namespace

// Null while the store is closed, so callers must check before use.
ISteamUtils* SteamUtils()
{
    return store_is_open() ? &g_store_utils : nullptr;
}

ISteamFriends* SteamFriends()
{
    return store_is_open() ? &g_store_friends : nullptr;
}

void store_forget_overlay()
{
    g_overlay_enabled = false;
    g_overlay_calls.clear();
}

void seam_set_overlay_enabled(bool enabled)
{
    g_overlay_enabled = enabled;
}

const std::vector<StoreOverlayCall>& seam_overlay_calls()
{
    return g_overlay_calls;
}

// Keyboard hooks over the program's own key events.
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/win_user.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

struct HookTag {
    HOOKPROC procedure;
};

namespace {

std::mutex g_hook_lock;
std::vector<HookTag*> g_hooks; // g_hook_lock; newest first
// The place in the chain of the hook the thread is calling; CallNextHookEx goes on from there,
// whatever handle it is given, as the platform does.
thread_local std::size_t t_hook_place = 0;

LRESULT call_from(std::size_t place, int code, WPARAM wparam, LPARAM lparam)
{
    HookTag* hook = nullptr;
    {
        std::lock_guard lock(g_hook_lock);
        if (place < g_hooks.size()) hook = g_hooks[place];
    }
    if (!hook) return 0;
    std::size_t outer = std::exchange(t_hook_place, place);
    LRESULT result = hook->procedure(code, wparam, lparam);
    t_hook_place = outer;
    return result;
}

} // namespace

bool hooks_swallow_key(BYTE virtual_key, LPARAM flags)
{
    return call_from(0, HC_ACTION, virtual_key, flags) != 0;
}

HHOOK SetWindowsHookExA(int kind, HOOKPROC procedure, HINSTANCE, DWORD)
{
    if (kind != WH_KEYBOARD || !procedure) return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    auto hook = new HookTag{procedure};
    std::lock_guard lock(g_hook_lock);
    g_hooks.insert(g_hooks.begin(), hook);
    return hook;
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wparam, LPARAM lparam)
{
    return call_from(t_hook_place + 1, code, wparam, lparam);
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    std::lock_guard lock(g_hook_lock);
    auto at = std::find(g_hooks.begin(), g_hooks.end(), hook);
    if (at == g_hooks.end()) return win_fail(ERROR_INVALID_HANDLE);
    g_hooks.erase(at);
    delete hook;
    return TRUE;
}

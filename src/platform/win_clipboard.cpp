// Global memory blocks and the clipboard, whose text also goes to the host's clipboard.
#include "platform/impl/sjis.h"
#include "platform/impl/win_handles.h"
#include "platform/impl/win_window_sdl.h"
#include "platform/win_kernel.h"
#include "platform/win_user.h"

#include <SDL.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// A GlobalAlloc block. Its handle is the block's own address, and locks counts unmatched
// GlobalLock calls.
struct GlobalBlock {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
};

std::mutex g_global_lock;
// The map owns the blocks, so erasing an entry frees that block.
std::map<HGLOBAL, std::unique_ptr<GlobalBlock>> g_blocks; // g_global_lock

struct Clipboard {
    bool open = false;
    HWND owner = nullptr;
    DWORD thread = 0;
    // The clipboard owns this block, and GlobalFree refuses it while held.
    HGLOBAL text = nullptr; // the block it holds
};
std::mutex g_clipboard_lock;
Clipboard g_clipboard; // g_clipboard_lock

// The caller must hold g_global_lock.
GlobalBlock* block_of(HGLOBAL block)
{
    auto found = g_blocks.find(block);
    return found == g_blocks.end() ? nullptr : found->second.get();
}

void free_block(HGLOBAL block)
{
    std::lock_guard lock(g_global_lock);
    g_blocks.erase(block);
}

// The block's text up to its terminator (or its end).
std::string text_of(HGLOBAL block)
{
    std::lock_guard lock(g_global_lock);
    GlobalBlock* found = block_of(block);
    if (!found) return {};
    const auto* bytes = reinterpret_cast<const char*>(found->bytes.data());
    // strnlen stops at the first zero or at the block's end, so an unterminated block yields all
    // of its bytes.
    return {bytes, strnlen(bytes, found->bytes.size())};
}

HGLOBAL block_with(const std::string& text)
{
    // One extra byte holds the terminator copied from c_str().
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

bool opened_here()
{
    // The caller must hold g_clipboard_lock.
    return g_clipboard.open && g_clipboard.thread == GetCurrentThreadId();
}

} // namespace

// ---- Global memory --------------------------------------------------------------------------

HGLOBAL GlobalAlloc(UINT, SIZE_T size)
{
    // The flags are ignored, and every block is zero-filled and fixed in place.
    auto block = std::make_unique<GlobalBlock>();
    try {
        block->bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return win_fail(ERROR_NOT_ENOUGH_MEMORY), nullptr;
    }
    HGLOBAL handle = block.get();
    std::lock_guard lock(g_global_lock);
    g_blocks[handle] = std::move(block);
    return handle;
}

void* GlobalLock(HGLOBAL block)
{
    std::lock_guard lock(g_global_lock);
    GlobalBlock* found = block_of(block);
    if (!found) return win_fail(ERROR_INVALID_HANDLE), nullptr;
    ++found->locks;
    // The vector is never resized after GlobalAlloc, so this pointer stays valid until the block
    // is freed.
    return found->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block)
{
    std::lock_guard lock(g_global_lock);
    GlobalBlock* found = block_of(block);
    if (!found) return win_fail(ERROR_INVALID_HANDLE);
    if (found->locks == 0) return win_fail(ERROR_NOT_LOCKED);
    // TRUE while locks remain. The last unlock gives FALSE with ERROR_SUCCESS, so of two locks,
    // the first unlock returns TRUE and the second FALSE.
    if (--found->locks > 0) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL block)
{
    std::lock_guard lock(g_global_lock);
    GlobalBlock* found = block_of(block);
    return found ? found->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    {
        std::lock_guard lock(g_clipboard_lock);
        // A failure returns the handle itself and a success returns null. The clipboard's block is
        // refused.
        if (block && block == g_clipboard.text) return win_fail(ERROR_INVALID_HANDLE), block;
    }
    std::lock_guard lock(g_global_lock);
    if (!g_blocks.erase(block)) return win_fail(ERROR_INVALID_HANDLE), block;
    return nullptr;
}

// ---- The clipboard --------------------------------------------------------------------------

BOOL OpenClipboard(HWND owner)
{
    std::lock_guard lock(g_clipboard_lock);
    // The same owner on the same thread may open the clipboard again.
    if (g_clipboard.open && (g_clipboard.owner != owner || g_clipboard.thread != GetCurrentThreadId()))
        return win_fail(ERROR_ACCESS_DENIED);
    g_clipboard.open = true;
    g_clipboard.owner = owner;
    g_clipboard.thread = GetCurrentThreadId();
    return TRUE;
}

BOOL CloseClipboard()
{
    std::lock_guard lock(g_clipboard_lock);
    if (!opened_here()) return win_fail(ERROR_CLIPBOARD_NOT_OPEN);
    g_clipboard.open = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    HGLOBAL held = nullptr;
    {
        std::lock_guard lock(g_clipboard_lock);
        if (!opened_here()) return win_fail(ERROR_CLIPBOARD_NOT_OPEN);
        // The old block is freed after the clipboard lock is released. The two locks are never
        // held together in this file.
        held = std::exchange(g_clipboard.text, nullptr);
    }
    free_block(held);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE block)
{
    if (format != CF_TEXT) return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    // Only CF_TEXT is accepted. The text is read before the clipboard takes the block.
    std::string text = text_of(block);
    HGLOBAL replaced = nullptr;
    {
        std::lock_guard lock(g_clipboard_lock);
        if (!opened_here()) return win_fail(ERROR_CLIPBOARD_NOT_OPEN), nullptr;
        replaced = std::exchange(g_clipboard.text, block);
    }
    // Setting the block already held does not free it.
    if (replaced != block) free_block(replaced);
    // The host clipboard gets a UTF-8 copy, and only when video starts.
    if (video_start()) SDL_SetClipboardText(sjis_to_utf8(text).c_str());
    return block;
}

HANDLE GetClipboardData(UINT format)
{
    if (format != CF_TEXT) return nullptr;
    {
        std::lock_guard lock(g_clipboard_lock);
        if (!opened_here()) return win_fail(ERROR_CLIPBOARD_NOT_OPEN), nullptr;
        // The clipboard's own block comes before the host's text.
        if (g_clipboard.text) return g_clipboard.text;
    }
    // Another program's text, as the host holds it.
    if (!video_start() || !SDL_HasClipboardText()) return nullptr;
    char* host = SDL_GetClipboardText();
    std::optional<std::string> text = utf8_to_sjis(host ? host : "");
    SDL_free(host);
    // Host text that does not convert to Shift-JIS, or that is empty, gives null.
    if (!text || text->empty()) return nullptr;
    HGLOBAL block = block_with(*text);
    std::lock_guard lock(g_clipboard_lock);
    // The new block becomes the clipboard's text. Later calls return it, and GlobalFree refuses
    // it.
    g_clipboard.text = block;
    return block;
}

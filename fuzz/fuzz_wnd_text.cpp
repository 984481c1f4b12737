// A message of the event scripts' message window: the first byte chooses the size of the buffer
// the escapes are expanded in alone, whether the page has a speaker's name and whether it shows a
// face; the rest is the message, up to its first zero byte. The escapes are expanded, then the
// message window in the fuzz room takes the message as its page, twice (the second as a following
// page of the shown window), and the world ticks, reveals and draws it.
#include "fuzz_world.h"
#include "game/g_settings.h"
#include "lib/aia_writer.h"
#include "object/wnd/go_wndtext.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int k_ticks = 12;
constexpr std::size_t k_buffer_sizes[] = {1, 2, 7, 64, WND_PAGE_SIZE};
constexpr int k_face_key = 2;

// Face set 0: one 16 x 16 face under the key the page shows.
ArchiveSource face_archive_file()
{
    AiaFrame frame;
    frame.pixels.assign(16 * 16, 0xFF00FF00);
    AiaArchive archive;
    archive.canvas_width = archive.canvas_height = 16;
    archive.entries.push_back({.key = k_face_key, .frames = {frame}});
    return {aia_archive_path(WND_FACE_ARCHIVE_FIRST), aia_packed(archive)};
}

// The hero's names as the escapes read them: the first begins with a double-byte character.
void set_hero_names()
{
    std::strcpy(g_player_given_name, "\x83\x41ki");
    std::strcpy(g_player_family_name, "Brand");
    std::strcpy(g_player_full_name, "\x83\x41ki Brand");
    std::strcpy(g_name_separator, " ");
}

// The expansion keeps its result, terminated, inside the buffer.
void expand_alone(const std::string& message, std::size_t size)
{
    std::vector<char> buffer(size);
    const std::size_t length = std::min(message.size(), size - 1);
    std::memcpy(buffer.data(), message.data(), length);
    buffer[length] = '\0';
    const HRESULT expanded = wnd_expand_text_escapes(buffer.data(), buffer.size());
    if (FAILED(expanded)) fuzz_check_failure(expanded);
    if (strnlen(buffer.data(), buffer.size()) == buffer.size()) std::abort();
}

void set_page(GoWndText& window, const std::string& message, const char* name)
{
    const HRESULT set = window.SetText(message.c_str(), name);
    if (FAILED(set)) fuzz_check_failure(set);
    if (strnlen(window.page, sizeof window.page) == sizeof window.page) std::abort();
}

class WndTextWorld : public FuzzWorld {
public:
    void Run(std::uint8_t how, const std::string& message)
    {
        Open({face_archive_file()});
        set_hero_names();
        expand_alone(message, k_buffer_sizes[how % std::size(k_buffer_sizes)]);
        const char* name = how & 0x10 ? "Nia" : nullptr;
        fuzz_guard([&] {
            GoWndText* window = obj_create<GoWndText>(g_pool_wndtext);
            if (!window) std::abort();
            window->CreateSurface();
            if (how & 0x20) {
                window->face_set = 0;
                window->face_index = k_face_key;
            }
            set_page(*window, message, name);
            Ticks(k_ticks);
            set_page(*window, message, name);
            Ticks(k_ticks);
        });
        Close();
    }
};

const FuzzSetUp g_set_up{fuzz_prepare_room<WndTextWorld>};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    fuzz_room<WndTextWorld>().Run(data[0], std::string(text, strnlen(text, size - 1)));
    return 0;
}

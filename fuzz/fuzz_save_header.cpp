// A save slot's header as the slot list reads it: the bytes are the slot "kro_01.nacci" as stored
// in the user folder. The header's CRC stops mutations of its first words but not of the bytes
// behind it, which the summary takes unchecked. The summary must come back with a known status,
// a terminated date, time and location, and, for a slot that cannot be shown, a reason; the slot
// list's row texts are made of it whatever the file says.
#include "core/userdir.h"
#include "fuzz_common.h"
#include "game/g_save.h"
#include "lib/archive_writer.h"
#include "object/wnd/go_wndmain2.h"
#include "platform/impl/host_path.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* k_slot = "kro_01.nacci";

template <std::size_t N> bool terminated(const char (&text)[N])
{
    return std::memchr(text, 0, N) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!tools_write_file(host_path_from_windows(sys_user_file_path(k_slot)), FuzzBytes(data, size)))
        std::abort();
    SaveSummary summary;
    const std::int32_t status = save_read_header(k_slot, summary);
    if (status != summary.status || !terminated(summary.date) || !terminated(summary.time) ||
        !terminated(summary.location))
        std::abort();
    MenuSlotTexts texts;
    menu_slots_row_texts(summary, status, texts);
    if (!terminated(texts.level) || !terminated(texts.difficulty) || !terminated(texts.date) ||
        !terminated(texts.time) || !terminated(texts.play_time) || !terminated(texts.empty))
        std::abort();
    if ((texts.empty[0] == 0) != (status == 1)) std::abort();
    if (status == 1 && (texts.play_time[0] != 0) != (summary.play_ticks > 0)) std::abort();
    if (status == 1) return 0;
    if (status != ERR_BROKEN_DATA && status != ERR_UNMATCHED_VERSION) std::abort();
    fuzz_check_failure(status);
    if (summary.location[0] == 0) std::abort();
    return 0;
}

// The text filter's dictionary: the first byte gives the number of delimiter characters (0-7,
// as the settings hold them) that follow it, the rest is the dictionary file. It is loaded, then
// texts are filtered in buffers of several sizes: the dictionary's own text (which holds its
// keys), cut to fit, and a few fixed message texts. Each buffer is exactly its size, so a write
// past it shows, and the result must stay terminated within it.
#include "fuzz_common.h"
#include "game/g_tf.h"
#include "lib/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

void filter_in_buffer(const std::string& text, std::size_t size)
{
    std::vector<char> buffer(size, '\x7F');
    std::memcpy(buffer.data(), text.c_str(), std::min(text.size() + 1, size));
    buffer.back() = '\0';
    tf_filter_text(buffer.data(), size);
    if (!std::memchr(buffer.data(), '\0', size)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::size_t delimiter_count = std::min<std::size_t>(data[0] % 8, size - 1);
    std::string delimiters(reinterpret_cast<const char*>(data + 1), delimiter_count);
    delimiters.resize(strnlen(delimiters.c_str(), delimiters.size()));
    const FuzzBytes dictionary(data + 1 + delimiter_count, size - 1 - delimiter_count);

    const std::filesystem::path& folder = fuzz_fresh_folder();
    if (!tools_write_file(folder / "dict.txt", dictionary)) std::abort();
    const std::string path = fuzz_windows_folder(folder) + "dict.txt";
    fuzz_guard([&] { tf_load(path.c_str(), delimiters.c_str()); });

    const std::string texts[] = {
        std::string(dictionary.begin(), dictionary.end()),
        "\x82\xa0\x82\xa2\x82\xa4 plain \x88\x9f\x88\x9f\x88\x9f",
        "\x95\x5c\x82\xa0<x:10>\x82\xa0\x0a\x82\xa2",
    };
    for (const std::string& text : texts)
        for (std::size_t buffer_size : {1, 2, 3, 8, 64, 512})
            filter_in_buffer(text, buffer_size);
    tf_clear();
    return 0;
}

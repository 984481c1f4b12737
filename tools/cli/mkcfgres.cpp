// mkcfgres OUTPUT
// Writes the settings program's drawn resources (tools/lib/cfg_art) as a C++ source that
// defines g_cfg_art (config/cfg_resource.h): the bytes of every "PNG" and "REGION" resource.
#include "lib/cfg_art.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkcfgres OUTPUT\n");
        return 2;
    }
    std::vector<ArtResource> resources = cfg_art_resources();
    std::ostringstream out;
    out << "// Written by mkcfgres from tools/lib/cfg_art: do not edit.\n"
           "#include \"config/cfg_resource.h\"\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        out << "const std::uint8_t k_art_" << i << "[] = {";
        for (std::size_t b = 0; b < resources[i].bytes.size(); ++b)
            out << (b % 24 == 0 ? "\n    " : "") << unsigned(resources[i].bytes[b]) << ',';
        out << "\n};\n";
    }
    out << "\nconst CfgArtResource k_art[] = {\n";
    for (std::size_t i = 0; i < resources.size(); ++i)
        out << "    {\"" << resources[i].type << "\", " << resources[i].id << ", k_art_" << i << "},\n";
    out << "};\n\n} // namespace\n\nconst std::span<const CfgArtResource> g_cfg_art = k_art;\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    if (!file.flush()) {
        std::fprintf(stderr, "mkcfgres: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

/*
 * Fills a CpuInfo from CPUID answers and the host's processor counts. cpu_detect resets
 * g_cpu_info, checks that CPUID exists, and then hands cpu_decode the real query and the counts
 * from host_counts. cpu_decode reads the vendor and the highest leaf, stops when there is no leaf
 * beyond 0, then decodes leaf 1, the extended feature word and the derived flags in that order.
 * Intel processors take their caches from leaf 2 descriptors and their name from a brand table;
 * all others read the extended cache and name leaves. Because the query is a std::function, any
 * source of answers can drive the decoding.
 */
#include "core/cpu.h"

#include "platform/win_kernel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

CpuInfo g_cpu_info{};

namespace {

constexpr std::uint32_t FEATURE_TSC = 1u << 4;
constexpr std::uint32_t FEATURE_CMOV = 1u << 15;
constexpr std::uint32_t FEATURE_CLFLUSH = 1u << 19;
constexpr std::uint32_t FEATURE_MMX = 1u << 23;
constexpr std::uint32_t FEATURE_SSE = 1u << 25;
constexpr std::uint32_t FEATURE_SSE2 = 1u << 26;
constexpr std::uint32_t FEATURE_HTT = 1u << 28;
constexpr std::uint32_t EXT_FEATURE_MMX2 = 1u << 22;
constexpr std::uint32_t EXT_FEATURE_3DNOW_EXT = 1u << 30;
constexpr std::uint32_t EXT_FEATURE_3DNOW = 1u << 31;

constexpr std::uint32_t LEAF_EXT_MAX = 0x80000000;
constexpr std::uint32_t LEAF_EXT_FEATURES = 0x80000001;
constexpr std::uint32_t LEAF_EXT_NAME = 0x80000002;
constexpr std::uint32_t LEAF_EXT_NAME_LAST = 0x80000004;
constexpr std::uint32_t LEAF_EXT_L1 = 0x80000005;
constexpr std::uint32_t LEAF_EXT_L2 = 0x80000006;

struct CacheDescriptor {
    std::uint8_t code;
    // A pointer to a CpuInfo member, so one table entry writes its size into the right cache
    // field.
    std::uint16_t CpuInfo::*slot;
    std::uint16_t size;
};

constexpr CacheDescriptor k_cache_descriptors[] = {
    {0x06, &CpuInfo::cache_l1_inst, 8},  {0x08, &CpuInfo::cache_l1_inst, 16},
    {0x15, &CpuInfo::cache_l1_inst, 16}, {0x77, &CpuInfo::cache_l1_inst, 16},
    {0x0A, &CpuInfo::cache_l1_data, 8},  {0x66, &CpuInfo::cache_l1_data, 8},
    {0x0C, &CpuInfo::cache_l1_data, 16}, {0x10, &CpuInfo::cache_l1_data, 16},
    {0x67, &CpuInfo::cache_l1_data, 16}, {0x68, &CpuInfo::cache_l1_data, 32},
    {0x70, &CpuInfo::cache_trace, 12},   {0x71, &CpuInfo::cache_trace, 16},
    {0x72, &CpuInfo::cache_trace, 32},   {0x1A, &CpuInfo::cache_l2, 96},
    {0x39, &CpuInfo::cache_l2, 128},     {0x3B, &CpuInfo::cache_l2, 128},
    {0x41, &CpuInfo::cache_l2, 128},     {0x79, &CpuInfo::cache_l2, 128},
    {0x81, &CpuInfo::cache_l2, 128},     {0x3C, &CpuInfo::cache_l2, 256},
    {0x42, &CpuInfo::cache_l2, 256},     {0x7A, &CpuInfo::cache_l2, 256},
    {0x7E, &CpuInfo::cache_l2, 256},     {0x82, &CpuInfo::cache_l2, 256},
    {0x43, &CpuInfo::cache_l2, 512},     {0x7B, &CpuInfo::cache_l2, 512},
    {0x83, &CpuInfo::cache_l2, 512},     {0x86, &CpuInfo::cache_l2, 512},
    {0x44, &CpuInfo::cache_l2, 1024},    {0x7C, &CpuInfo::cache_l2, 1024},
    {0x84, &CpuInfo::cache_l2, 1024},    {0x87, &CpuInfo::cache_l2, 1024},
    {0x45, &CpuInfo::cache_l2, 2048},    {0x85, &CpuInfo::cache_l2, 2048},
    {0x22, &CpuInfo::cache_l3, 512},     {0x23, &CpuInfo::cache_l3, 1024},
    {0x25, &CpuInfo::cache_l3, 2048},    {0x88, &CpuInfo::cache_l3, 2048},
    {0x8D, &CpuInfo::cache_l3, 3072},    {0x29, &CpuInfo::cache_l3, 4096},
    {0x89, &CpuInfo::cache_l3, 4096},    {0x8A, &CpuInfo::cache_l3, 8192},
};

// The descriptor that means "no second-level (or, on family 15, third-level) cache".
constexpr std::uint8_t DESCRIPTOR_NO_CACHE = 0x40;
constexpr std::uint8_t FAMILY_NETBURST = 15;

struct BrandName {
    std::uint8_t index;
    const char* name;
};

constexpr BrandName k_intel_brand_names[] = {
    {1, "Celeron"},
    {10, "Celeron"},
    {19, "Celeron"},
    {2, "Pentium III"},
    {4, "Pentium III"},
    {3, "Pentium III Xeon"},
    {6, "Mobile Pentium III-M"},
    {7, "Mobile Celeron"},
    {16, "Mobile Celeron"},
    {8, "Pentium 4"},
    {9, "Pentium 4"},
    {11, "Xeon"},
    {15, "Xeon"},
    {12, "Xeon MP"},
    {14, "Mobile Pentium 4-M"},
    {22, "Pentium M"},
};

// Truncation keeps the byte that starts at shift; e.g. 0x12345678 at shift 24 gives 0x12.
std::uint8_t byte_at(std::uint32_t value, int shift)
{
    return static_cast<std::uint8_t>(value >> shift);
}

bool is_vendor(const CpuInfo& info, const char* vendor)
{
    return std::strcmp(info.vendor, vendor) == 0;
}

void apply_cache_descriptor(CpuInfo& info, std::uint8_t code)
{
    if (code == DESCRIPTOR_NO_CACHE) {
        (info.family == FAMILY_NETBURST ? info.cache_l3 : info.cache_l2) = 0;
        return;
    }
    // The first matching code wins; an unknown code leaves every field as it was.
    for (const CacheDescriptor& descriptor : k_cache_descriptors) {
        if (descriptor.code == code) {
            info.*descriptor.slot = descriptor.size;
            return;
        }
    }
}

// Leaf 2 is read once; its lowest byte is a repeat count, not a descriptor. A register with
// bit 31 set holds no descriptors.
void decode_intel_caches(CpuInfo& info, const CpuidQuery& query)
{
    std::uint32_t registers[4];
    query(2, registers);
    // byte/4 picks the register and (byte%4)*8 the shift; e.g. byte 6 is registers[1] at shift 16.
    // Going from 15 down means that, for one slot, the lowest-numbered matching byte is written
    // last.
    for (int byte = 15; byte >= 1; --byte) {
        std::uint32_t reg = registers[byte / 4];
        if (reg & 0x80000000u) continue;
        apply_cache_descriptor(info, byte_at(reg, (byte % 4) * 8));
    }
}

void decode_extended_caches(CpuInfo& info, const CpuidQuery& query)
{
    std::uint32_t registers[4];
    // Each leaf is read only when max_ext_leaf reaches it; otherwise its fields keep their reset
    // zeros.
    if (info.max_ext_leaf >= LEAF_EXT_L1) {
        query(LEAF_EXT_L1, registers);
        info.cache_l1_data = byte_at(registers[2], 24);
        info.cache_l1_inst = byte_at(registers[3], 24);
    }
    if (info.max_ext_leaf >= LEAF_EXT_L2) {
        query(LEAF_EXT_L2, registers);
        // These two models report their second-level size in a different field.
        if (is_vendor(info, "CentaurHauls") && info.family == 6 && (info.model == 7 || info.model == 8))
            info.cache_l2 = byte_at(registers[2], 24);
        else if (is_vendor(info, "AuthenticAMD") && info.family == 6 && info.model == 3 && info.stepping == 0)
            info.cache_l2 = 64;
        else
            info.cache_l2 = static_cast<std::uint16_t>(registers[2] >> 16);
    }
}

void decode_intel_name(CpuInfo& info)
{
    // With no matching index, the name stays empty from the reset in cpu_decode.
    for (const BrandName& brand : k_intel_brand_names) {
        if (brand.index == info.brand_index) {
            std::strcpy(info.name, brand.name);
            return;
        }
    }
}

void decode_extended_name(CpuInfo& info, const CpuidQuery& query)
{
    if (info.max_ext_leaf < LEAF_EXT_NAME_LAST) return;
    char* out = info.name;
    // Three leaves of 16 bytes fill name[0..47]; the terminator goes at 48, which the 49-byte
    // array holds.
    for (std::uint32_t leaf = LEAF_EXT_NAME; leaf <= LEAF_EXT_NAME_LAST; ++leaf) {
        std::uint32_t registers[4];
        query(leaf, registers);
        std::memcpy(out, registers, sizeof registers);
        out += sizeof registers;
    }
    info.name[48] = '\0';
}

std::uint8_t count_byte(std::uint32_t count)
{
    // Clamps so the count fits a byte; e.g. 300 becomes 255.
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(count, 255));
}

void decode_leaf1(CpuInfo& info, const CpuidQuery& query, CpuCounts host)
{
    std::uint32_t r[4];
    query(1, r);
    const std::uint32_t eax = r[0], ebx = r[1], edx = r[3];
    // Example: EAX 0x000106A5 gives family 6, model 0xA, stepping 5 and ext_model 1.
    info.signature = static_cast<std::uint16_t>(eax & 0x3FFF);
    info.type = (eax >> 12) & 0x3;
    info.family = (eax >> 8) & 0xF;
    info.model = (eax >> 4) & 0xF;
    info.stepping = eax & 0xF;
    info.ext_family = byte_at(eax, 20);
    info.ext_model = (eax >> 16) & 0xF;
    info.brand_index = byte_at(ebx, 0);
    info.features = edx;

    info.logical_count = count_byte(host.threads);
    info.physical_count = count_byte(host.cores);
    // The APIC id byte is taken only when the HTT bit is set; otherwise it stays 0.
    if (edx & FEATURE_HTT) info.apic_id = byte_at(ebx, 24);
    // The byte counts 8-byte units; e.g. 8 gives 64.
    if (edx & FEATURE_CLFLUSH) info.cache_line_size = static_cast<std::uint8_t>(byte_at(ebx, 8) * 8);
}

void decode_flags(CpuInfo& info)
{
    auto flag = [](std::uint32_t word, std::uint32_t bit) -> std::uint8_t { return (word & bit) ? 1 : 0; };
    info.mmx = flag(info.features, FEATURE_MMX);
    info.cmov = flag(info.features, FEATURE_CMOV);
    info.tsc = flag(info.features, FEATURE_TSC);
    info.sse = flag(info.features, FEATURE_SSE);
    info.sse2 = flag(info.features, FEATURE_SSE2);
    info.amd_3dnow = flag(info.ext_features, EXT_FEATURE_3DNOW);
    info.amd_3dnow_ext = flag(info.ext_features, EXT_FEATURE_3DNOW_EXT);
    // Each flag is 0 or 1; mmx2 is set by SSE or by the extended bit, so it needs ext_features
    // read first.
    info.mmx2 = info.sse | flag(info.ext_features, EXT_FEATURE_MMX2);
}

// Cores from the processor topology, threads from the processors they hold; every processor the
// system counts is taken for a core of its own when the topology cannot be read.
CpuCounts host_counts()
{
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    CpuCounts counts{system.dwNumberOfProcessors, system.dwNumberOfProcessors};
    DWORD length = 0;
    // The first call only reports the buffer size; a size of 0 leaves the vector empty and falls
    // back to the system count.
    GetLogicalProcessorInformation(nullptr, &length);
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(length /
                                                              sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    length = static_cast<DWORD>(entries.size() * sizeof entries[0]);
    if (entries.empty() || !GetLogicalProcessorInformation(entries.data(), &length)) return counts;
    CpuCounts topology{0, 0};
    for (const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry : entries) {
        // Each core entry adds one core and one thread per mask bit; e.g. four entries with two
        // bits each give 4 cores and 8 threads.
        if (entry.Relationship != RelationProcessorCore) continue;
        ++topology.cores;
        topology.threads += static_cast<std::uint32_t>(std::popcount(entry.ProcessorMask));
    }
    return topology.cores ? topology : counts;
}

} // namespace

void cpu_decode(CpuInfo& info, const CpuidQuery& query, CpuCounts host)
{
    // The reset zeros vendor[12], which terminates the 12 vendor bytes copied below.
    info = CpuInfo{};
    std::uint32_t r[4];
    query(0, r);
    info.max_leaf = r[0];
    std::memcpy(info.vendor, &r[1], 4);
    std::memcpy(info.vendor + 4, &r[3], 4);
    std::memcpy(info.vendor + 8, &r[2], 4);
    // A processor with no leaf beyond 0 keeps only its vendor and max_leaf.
    if (info.max_leaf == 0) return;

    decode_leaf1(info, query, host);

    query(LEAF_EXT_MAX, r);
    info.max_ext_leaf = r[0];
    // The extended feature word is read only when a leaf beyond 0x80000000 exists.
    if (info.max_ext_leaf > LEAF_EXT_MAX) {
        query(LEAF_EXT_FEATURES, r);
        info.ext_features = r[3];
    }
    decode_flags(info);

    if (is_vendor(info, "GenuineIntel")) {
        decode_intel_caches(info, query);
        decode_intel_name(info);
    } else {
        decode_extended_caches(info, query);
        decode_extended_name(info, query);
    }
}

int cpu_detect()
{
    // Reset before the check, so the -1 path leaves the record empty.
    g_cpu_info = CpuInfo{};
    if (!cpuid_available()) return -1;
    cpu_decode(g_cpu_info, cpuid_query, host_counts());
    return 0;
}

/*
 * Checks `cpu_decode` with `FakeCpu`, which answers each CPUID leaf from a map, records every leaf
 * asked and fills the result with 0xCD beforehand, so fields the decoder leaves untouched show up.
 * `intel_cpu` and `amd_cpu` build full leaf sets; each test alters single registers and checks the
 * decoded identity, features, processor counts, cache sizes and name, as well as which leaves were
 * read. The host's counts are passed in separately and override what leaf 1 reports. The
 * `CpuDetect` tests run `cpu_detect` on the real processor, and compare its counts with
 * /proc/cpuinfo.
 */
#include "core/cpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using Registers = std::array<std::uint32_t, 4>; // EAX, EBX, ECX, EDX

// Feature bits of leaf 1 EDX, as set in `intel_cpu` and `amd_cpu`.
constexpr std::uint32_t TSC = 1u << 4, CMOV = 1u << 15, CLFLUSH = 1u << 19, MMX = 1u << 23, SSE = 1u << 25,
                        SSE2 = 1u << 26, HTT = 1u << 28;

// Copies the four characters in memory order, so on a little-endian host the first character is
// the low byte, as CPUID registers hold text.
std::uint32_t text_word(const char* four)
{
    std::uint32_t word;
    std::memcpy(&word, four, 4);
    return word;
}

// Leaf 0 as the processor answers it: the vendor text spread over EBX, EDX, ECX.
Registers vendor_leaf(std::uint32_t max_leaf, const char* vendor)
{
    // EBX takes characters 0-3, EDX 4-7 and ECX 8-11, e.g. "Genu", "ineI", "ntel" for
    // "GenuineIntel".
    return {max_leaf, text_word(vendor), text_word(vendor + 8), text_word(vendor + 4)};
}

// A processor that answers from a table (unknown leaves read as zeros) and records what was asked.
struct FakeCpu {
    // Missing leaves read as all zeros.
    std::map<std::uint32_t, Registers> leaves;
    // Lets tests check that a leaf was, or was not, read.
    std::set<std::uint32_t> asked;

    // `host` gives the physical and logical counts, e.g. {4, 8} decodes to 4 physical and 8
    // logical processors.
    CpuInfo decode(CpuCounts host = {4, 8})
    {
        CpuInfo info;
        std::memset(&info, 0xCD, sizeof info); // the decoder must clear what it does not fill
        cpu_decode(
            info,
            [this](std::uint32_t leaf, std::uint32_t registers[4]) {
                asked.insert(leaf);
                // The map is looked up first, so asking an unknown leaf never adds it.
                Registers r = leaves.count(leaf) ? leaves[leaf] : Registers{};
                std::memcpy(registers, r.data(), sizeof r);
            },
            host);
        return info;
    }
};

// The 48 name bytes over leaves 0x80000002-0x80000004.
void set_name_leaves(FakeCpu& cpu, const char* name)
{
    // The name must fit in 48 bytes; it is copied without its terminator, and the zeroed rest ends
    // it.
    char bytes[48] = {};
    std::memcpy(bytes, name, std::strlen(name));
    for (std::uint32_t i = 0; i < 3; ++i) {
        Registers r;
        // Sixteen bytes per leaf, filling EAX, EBX, ECX and EDX in that order.
        std::memcpy(r.data(), bytes + 16 * i, 16);
        cpu.leaves[0x80000002 + i] = r;
    }
}

FakeCpu intel_cpu(std::uint32_t signature, std::uint8_t brand, Registers leaf2)
{
    FakeCpu cpu;
    cpu.leaves[0] = vendor_leaf(2, "GenuineIntel");
    // The brand index sits in the low byte, and 8 in bits 8-15 is the CLFLUSH line size in 8-byte
    // units, decoded as 64.
    cpu.leaves[1] = {signature, brand | (8u << 8), 0, TSC | CMOV | CLFLUSH | MMX | SSE | SSE2};
    cpu.leaves[2] = leaf2;
    // The maximum covers the name leaves but not the cache leaves.
    cpu.leaves[0x80000000] = {0x80000004, 0, 0, 0};
    // Present only to show that Intel names come from the brand index instead.
    set_name_leaves(cpu, "Ignored for this vendor");
    return cpu;
}

FakeCpu amd_cpu(std::uint32_t signature, std::uint32_t max_ext_leaf)
{
    FakeCpu cpu;
    cpu.leaves[0] = vendor_leaf(1, "AuthenticAMD");
    // No CLFLUSH and no SSE, so the line size and `sse` stay 0 and `mmx2` must come from the
    // extended word.
    cpu.leaves[1] = {signature, 0, 0, TSC | CMOV | MMX};
    cpu.leaves[0x80000000] = {max_ext_leaf, 0, 0, 0};
    // Bits 31, 30 and 22, checked below as 3DNow!, its extension and `mmx2`.
    cpu.leaves[0x80000001] = {0, 0, 0, (1u << 31) | (1u << 30) | (1u << 22)};
    // The top bytes of ECX and EDX give the first-level data and instruction sizes, 64 and 32.
    cpu.leaves[0x80000005] = {0, 0, 64u << 24, 32u << 24};
    cpu.leaves[0x80000006] = {0, 0, 0x02008140, 0}; // 512 KiB; the top byte alone reads 2
    set_name_leaves(cpu, "AMD Athlon(tm) Processor");
    return cpu;
}

struct Caches {
    std::uint16_t l1_data, l1_inst, trace, l2, l3;
};

void expect_caches(const CpuInfo& info, const Caches& expected)
{
    EXPECT_EQ(info.cache_l1_data, expected.l1_data);
    EXPECT_EQ(info.cache_l1_inst, expected.l1_inst);
    EXPECT_EQ(info.cache_trace, expected.trace);
    EXPECT_EQ(info.cache_l2, expected.l2);
    EXPECT_EQ(info.cache_l3, expected.l3);
}

} // namespace

TEST(CpuDecode, ReadsTheIdentityAndCountsOfAnIntelProcessor)
{
    FakeCpu cpu = intel_cpu(0x000F129A, 9, {});
    // Leaf 1 reports two processors, yet the host's 4 and 8 win.
    cpu.leaves[1][1] |= (2u << 16) | (3u << 24); // two logical processors, APIC id 3
    cpu.leaves[1][3] |= HTT;
    // Signature 0x000F129A: stepping 0xA in bits 0-3, model 9 in 4-7, family 2 in 8-11, type 1 in
    // 12-13, extended model 0xF in 16-19 and extended family 0 in 20-27.
    CpuInfo info = cpu.decode({4, 8});

    EXPECT_EQ(info.max_leaf, 2u);
    EXPECT_STREQ(info.vendor, "GenuineIntel");
    EXPECT_EQ(info.signature, 0x129A);
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(info.family, 2);
    EXPECT_EQ(info.model, 9);
    EXPECT_EQ(info.stepping, 0xA);
    EXPECT_EQ(info.ext_family, 0);
    EXPECT_EQ(info.ext_model, 0xF);
    EXPECT_EQ(info.brand_index, 9);
    EXPECT_EQ(info.logical_count, 8);
    EXPECT_EQ(info.physical_count, 4);
    EXPECT_EQ(info.cache_line_size, 64);
    EXPECT_EQ(info.apic_id, 3);
    EXPECT_EQ(info.max_ext_leaf, 0x80000004u);
    EXPECT_EQ(info.ext_features, 0u);
    EXPECT_EQ(info.mmx, 1);
    EXPECT_EQ(info.cmov, 1);
    EXPECT_EQ(info.tsc, 1);
    EXPECT_EQ(info.sse, 1);
    EXPECT_EQ(info.sse2, 1);
    EXPECT_EQ(info.mmx2, 1); // implied by SSE
    EXPECT_EQ(info.amd_3dnow, 0);
    EXPECT_STREQ(info.name, "Pentium 4"); // from the brand index, not the name leaves
}

TEST(CpuDecode, ExtendedSignatureFields)
{
    FakeCpu cpu = intel_cpu(0x00A6F0F1, 0, {});
    CpuInfo info = cpu.decode();
    // 0xF0F1 & 0x3FFF = 0x30F1; type is bits 12-13 of 0xF, i.e. 3.
    EXPECT_EQ(info.signature, 0x30F1); // bits 0-13 only
    EXPECT_EQ(info.ext_family, 0x0A);
    EXPECT_EQ(info.ext_model, 6);
    EXPECT_EQ(info.family, 0);
    EXPECT_EQ(info.type, 3);
}

// Leaf 1's count field is an id range on today's processors (254 on an eight-core one), and some
// virtual machines set the hyper-threading bit with a count of 0: the counts are the host's in
// every case, while the APIC id still needs the bit and the line size the CLFLUSH bit.
TEST(CpuDecode, CountsAreTheHostsWhateverLeafOneReports)
{
    const struct {
        const char* name;
        std::uint32_t leaf1_ebx, edx_bits;
        CpuCounts host;
        int physical, logical, apic_id, line_size;
    } cases[] = {
        {"an id range of 254 with hyper-threading", (254u << 16) | (5u << 24), HTT, {8, 8}, 8, 8, 5, 64},
        {"two threads a core", (254u << 16) | (5u << 24), HTT, {8, 16}, 8, 16, 5, 64},
        {"hyper-threading with a count of 0", 0, HTT, {4, 4}, 4, 4, 0, 64},
        {"no hyper-threading bit", (4u << 16) | (5u << 24), 0, {6, 6}, 6, 6, 0, 64},
        {"counts past a byte", 0, HTT, {300, 600}, 255, 255, 0, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCpu cpu = intel_cpu(0x0683, 2, {});
        cpu.leaves[1][1] |= c.leaf1_ebx;
        cpu.leaves[1][3] |= c.edx_bits;
        CpuInfo info = cpu.decode(c.host);
        EXPECT_EQ(info.physical_count, c.physical);
        EXPECT_EQ(info.logical_count, c.logical);
        EXPECT_EQ(info.apic_id, c.apic_id);
        EXPECT_EQ(info.cache_line_size, c.line_size);
    }
    FakeCpu cpu = intel_cpu(0x0683, 2, {});
    cpu.leaves[1][3] &= ~CLFLUSH;
    EXPECT_EQ(cpu.decode().cache_line_size, 0); // no line size without the CLFLUSH bit
}

TEST(CpuDecode, IntelCacheDescriptors)
{
    struct Case {
        const char* what;
        std::uint32_t signature;
        Registers leaf2;
        Caches caches;
    };
    // Leaf 2 registers are listed EAX, EBX, ECX, EDX; each case's text states the rule it checks.
    const Case cases[] = {
        {"each level; the repeat-count byte is skipped; lower bytes overwrite higher ones",
         0x0683,
         {0x0006680A, 0x00704400, 0x00000000, 0x43000000},
         {32, 8, 12, 1024, 0}},
        {"a register with bit 31 set holds no descriptors",
         0x0683,
         {0x00000001, 0x00000000, 0x80002200, 0x00007B00},
         {0, 0, 0, 512, 0}},
        {"0x40 clears the second level below family 15",
         0x0683,
         {0x00004001, 0x00007B00, 0x00000000, 0x22000000},
         {0, 0, 0, 0, 512}},
        {"0x40 clears the third level on family 15",
         0x0F29,
         {0x00004001, 0x00007B00, 0x00000000, 0x22000000},
         {0, 0, 0, 512, 0}},
        {"zero and unknown bytes leave every size at 0",
         0x0683,
         {0x00FF0001, 0x00000000, 0x01B0EE00, 0x0000FF01},
         {0, 0, 0, 0, 0}},
        {"trace cache and the largest sizes",
         0x0F29,
         {0x00727101, 0x008A0000, 0x0000001A, 0x00000000},
         {0, 0, 16, 96, 8192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCpu cpu = intel_cpu(c.signature, 0, c.leaf2);
        CpuInfo info = cpu.decode();
        expect_caches(info, c.caches);
        // Also shows that Intel sizes never come from the extended cache leaves.
        EXPECT_FALSE(cpu.asked.count(0x80000005)); // Intel sizes come from leaf 2 only
    }
}

TEST(CpuDecode, IntelNamesComeFromTheBrandIndex)
{
    struct Case {
        std::uint8_t brand;
        const char* name;
    };
    const Case cases[] = {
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
        {0, ""},
        {5, ""},
        {23, ""},
    };
    for (const Case& c : cases) {
        FakeCpu cpu = intel_cpu(0x0683, c.brand, {});
        EXPECT_STREQ(cpu.decode().name, c.name) << int(c.brand);
    }
}

TEST(CpuDecode, OtherVendorsUseTheExtendedLeaves)
{
    FakeCpu cpu = amd_cpu(0x0642, 0x80000008);
    CpuInfo info = cpu.decode({2, 2});
    EXPECT_STREQ(info.vendor, "AuthenticAMD");
    EXPECT_EQ(info.logical_count, 2);
    EXPECT_EQ(info.physical_count, 2);
    EXPECT_EQ(info.ext_features, (1u << 31) | (1u << 30) | (1u << 22));
    EXPECT_EQ(info.amd_3dnow, 1);
    EXPECT_EQ(info.amd_3dnow_ext, 1);
    EXPECT_EQ(info.mmx2, 1); // from the extended word, without SSE
    EXPECT_EQ(info.sse, 0);
    expect_caches(info, {64, 32, 0, 512, 0});
    EXPECT_STREQ(info.name, "AMD Athlon(tm) Processor");
    // Leaf 2 is never read for this vendor.
    EXPECT_FALSE(cpu.asked.count(2));
}

TEST(CpuDecode, ExtendedCacheAndNameLeavesNeedTheirMaximum)
{
    struct Case {
        std::uint32_t max_ext_leaf;
        Caches caches;
        const char* name;
    };
    const Case cases[] = {
        {0x80000006, {64, 32, 0, 512, 0}, "AMD Athlon(tm) Processor"},
        {0x80000005, {64, 32, 0, 0, 0}, "AMD Athlon(tm) Processor"},
        {0x80000004, {0, 0, 0, 0, 0}, "AMD Athlon(tm) Processor"},
        {0x80000003, {0, 0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        FakeCpu cpu = amd_cpu(0x0642, c.max_ext_leaf);
        CpuInfo info = cpu.decode();
        SCOPED_TRACE(c.max_ext_leaf);
        expect_caches(info, c.caches);
        EXPECT_STREQ(info.name, c.name);
    }
}

TEST(CpuDecode, ModelsThatReportTheirSecondLevelElsewhere)
{
    struct Case {
        const char* vendor;
        std::uint32_t signature;
        std::uint16_t l2;
    };
    // Only the vendor and signature change against the same `amd_cpu` leaves, so each difference
    // in `cache_l2` comes from them alone.
    const Case cases[] = {
        {"AuthenticAMD", 0x0630, 64},  // family 6 model 3 stepping 0
        {"AuthenticAMD", 0x0631, 512}, // another stepping: the usual field
        {"CentaurHauls", 0x0670, 2},   // family 6 model 7: bits 24-31
        {"CentaurHauls", 0x0681, 2},   // model 8
        {"CentaurHauls", 0x0690, 512}, // model 9: the usual field
        {"CyrixInstead", 0x0670, 512},
    };
    for (const Case& c : cases) {
        FakeCpu cpu = amd_cpu(c.signature, 0x80000006);
        cpu.leaves[0] = vendor_leaf(1, c.vendor);
        EXPECT_EQ(cpu.decode().cache_l2, c.l2) << c.vendor << " " << std::hex << c.signature;
    }
}

TEST(CpuDecode, WithoutExtendedLeavesNothingExtendedIsRead)
{
    FakeCpu cpu = amd_cpu(0x0642, 0x80000000); // the maximum must be above 0x80000000
    CpuInfo info = cpu.decode();
    EXPECT_EQ(info.max_ext_leaf, 0x80000000u);
    EXPECT_EQ(info.ext_features, 0u);
    EXPECT_EQ(info.amd_3dnow, 0);
    EXPECT_EQ(info.mmx2, 0);
    expect_caches(info, {0, 0, 0, 0, 0});
    EXPECT_STREQ(info.name, "");
    EXPECT_FALSE(cpu.asked.count(0x80000001));

    // Without leaf 0x80000000 the maximum reads 0, and nothing extended is decoded.
    cpu.leaves.erase(0x80000000); // leaf answers zeros
    info = cpu.decode();
    EXPECT_EQ(info.max_ext_leaf, 0u);
    EXPECT_EQ(info.ext_features, 0u);
    EXPECT_STREQ(info.name, "");
}

TEST(CpuDecode, AMaximumLeafOfZeroStopsAfterTheVendor)
{
    FakeCpu cpu = amd_cpu(0x0642, 0x80000008);
    cpu.leaves[0] = vendor_leaf(0, "GenuineIntel");
    CpuInfo info = cpu.decode();
    EXPECT_STREQ(info.vendor, "GenuineIntel");
    EXPECT_EQ(info.max_leaf, 0u);
    // With a maximum of 0 even leaf 1 is skipped, so the features and the counts stay 0 despite
    // the default host counts.
    EXPECT_EQ(info.features, 0u);
    EXPECT_EQ(info.max_ext_leaf, 0u);
    EXPECT_EQ(info.physical_count, 0);
    EXPECT_STREQ(info.name, "");
    // Only leaf 0 was asked.
    EXPECT_EQ(cpu.asked, std::set<std::uint32_t>{0});
}

TEST(CpuDetect, ReadsTheRealProcessor)
{
    ASSERT_EQ(cpu_detect(), 0); // every x86-64 processor has CPUID
    // The vendor text is 12 characters, the three registers of leaf 0.
    EXPECT_EQ(std::strlen(g_cpu_info.vendor), 12u);
    EXPECT_GE(g_cpu_info.max_leaf, 1u);
    // The x86-64 baseline.
    EXPECT_EQ(g_cpu_info.mmx, 1);
    EXPECT_EQ(g_cpu_info.sse, 1);
    EXPECT_EQ(g_cpu_info.sse2, 1);
    EXPECT_EQ(g_cpu_info.tsc, 1);
    // At most the 48 bytes of the three name leaves.
    EXPECT_LE(std::strlen(g_cpu_info.name), 48u);
}

// The counts against the host's own report: the distinct (package, core) pairs and the processors
// of /proc/cpuinfo.
TEST(CpuDetect, CountsTheHostsCoresAndThreads)
{
    std::ifstream in("/proc/cpuinfo");
    std::set<std::pair<int, int>> cores;
    int threads = 0, package = -1;
    // In each processor block "physical id" precedes "core id", so `package` is current when the
    // core is recorded; the set merges threads that share a core.
    for (std::string line; std::getline(in, line);) {
        // Parses the text after the colon; `std::stoi` skips the leading spaces.
        auto value = [&line] { return std::stoi(line.substr(line.find(':') + 1)); };
        if (line.starts_with("processor")) ++threads;
        if (line.starts_with("physical id")) package = value();
        if (line.starts_with("core id")) cores.emplace(package, value());
    }
    if (cores.empty()) GTEST_SKIP() << "/proc/cpuinfo names no cores";
    if (threads > 64) GTEST_SKIP() << "more processors than the platform's one processor group holds";
    ASSERT_EQ(cpu_detect(), 0);
    EXPECT_EQ(g_cpu_info.physical_count, static_cast<int>(cores.size()));
    EXPECT_EQ(g_cpu_info.logical_count, threads);
}

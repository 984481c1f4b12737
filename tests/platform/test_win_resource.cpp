// The program's resources declared at start-up and found by type and number.
#include "platform/win_resource.h"

#include "platform/win_kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Locks the loaded resource and copies SizeofResource bytes from it; a null lock gives an empty
// vector rather than a read.
std::vector<std::uint8_t> bytes_of(HRSRC resource)
{
    const auto* first = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    return first ? std::vector<std::uint8_t>(first, first + SizeofResource(nullptr, resource))
                 : std::vector<std::uint8_t>{};
}

TEST(Resources, FoundByTypeInAnyCaseAndNumber)
{
    const std::uint8_t art[] = {1, 2, 3};
    const std::uint8_t region[] = {9, 9};
    // Number 125 is declared under two text types, so a lookup is keyed by type and number
    // together; the third entry has a numeric type.
    resource_add("PNG", 125, art);
    resource_add("REGION", 125, region);
    resource_add(MAKEINTRESOURCEA(10), 7, region);

    // Lowercase "png" finds the entry declared as "PNG": type names match regardless of case.
    HRSRC png = FindResourceA(nullptr, MAKEINTRESOURCEA(125), "png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(bytes_of(png), (std::vector<std::uint8_t>{1, 2, 3}));
    // The program's own module handle reaches the same resources as the null module.
    EXPECT_EQ(bytes_of(FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(125), "REGION")),
              (std::vector<std::uint8_t>{9, 9}));
    EXPECT_EQ(bytes_of(FindResourceA(nullptr, MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(10))),
              (std::vector<std::uint8_t>{9, 9}));

    struct Missing {
        const char* what;
        const char* name;
        const char* type;
        DWORD error;
    };
    // Unknown numbers and text names give ERROR_RESOURCE_NAME_NOT_FOUND, and an unknown type gives
    // ERROR_RESOURCE_TYPE_NOT_FOUND; "SKIN" fails because only numbers were declared here.
    const Missing missing[] = {
        {"number", MAKEINTRESOURCEA(126), "PNG", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"type", MAKEINTRESOURCEA(125), "JPEG", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"text name", "SKIN", "PNG", ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Missing& m : missing) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(FindResourceA(nullptr, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST(Resources, AReplacementServesLaterLookupsWhileEarlierOnesStayReadable)
{
    const std::uint8_t first[] = {1};
    const std::uint8_t second[] = {2, 2};
    resource_add("ART", 1, first);
    // This handle is taken before the second declaration and must still read the first bytes;
    // later lookups get the replacement.
    HRSRC before = FindResourceA(nullptr, MAKEINTRESOURCEA(1), "ART");
    resource_add("ART", 1, second);
    EXPECT_EQ(bytes_of(before), std::vector<std::uint8_t>{1});
    EXPECT_EQ(bytes_of(FindResourceA(nullptr, MAKEINTRESOURCEA(1), "ART")),
              (std::vector<std::uint8_t>{2, 2}));
}

TEST(Resources, ProgramCursorsLoadWithTheProgramsInstance)
{
    HMODULE program = GetModuleHandleA(nullptr);
    resource_add_cursor(9108, IconImage{2, 2, {0xFF000000, 0xFFFFFFFF, 0, 0}}, POINT{1, 0});
    resource_add_cursor(9109, IconImage{2, 2, {0xFF000000}}, POINT{0, 0}); // pixels missing
    HCURSOR cursor = LoadCursorA(program, MAKEINTRESOURCEA(9108));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(LoadCursorA(program, MAKEINTRESOURCEA(9108)), cursor);
    // SetCursor returns the previous cursor, so putting the old one back must hand back ours,
    // which shows SetCursor took it.
    HCURSOR previous = SetCursor(cursor);
    EXPECT_EQ(SetCursor(previous), cursor) << "a cursor SetCursor accepts";

    struct Missing {
        const char* what;
        HMODULE module;
        const char* name;
    };
    // All three fail with ERROR_RESOURCE_NAME_NOT_FOUND, including a declared cursor whose 2 by 2
    // image has one pixel and a declared cursor asked for through the null module.
    const Missing missing[] = {
        {"not declared", program, MAKEINTRESOURCEA(9110)},
        {"a broken image", program, MAKEINTRESOURCEA(9109)},
        {"a program cursor without the instance", nullptr, MAKEINTRESOURCEA(9108)},
    };
    for (const Missing& m : missing) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(LoadCursorA(m.module, m.name), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    // System cursors still load through the null module.
    EXPECT_NE(LoadCursorA(nullptr, IDC_HAND), nullptr);
}

} // namespace

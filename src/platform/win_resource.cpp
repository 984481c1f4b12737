/*
 * Keeps the program's declared resources in memory. resource_add copies the bytes into a
 * ResourceTag at the end of a deque and indexes it by type key and numeric id. FindResourceA
 * returns that ResourceTag pointer as the HRSRC, LoadResource hands it back unchanged, and
 * SizeofResource and LockResource read its bytes. A deque's emplace_back never moves existing
 * elements, so a handle found before a replacement keeps its old bytes.
 */
#include "platform/win_resource.h"

#include "platform/impl/mbcs.h"
#include "platform/impl/win_handles.h"
#include "platform/win_kernel.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct ResourceTag {
    std::vector<std::uint8_t> bytes;
};

namespace {

std::mutex g_resource_lock;
// Every declaration is kept, so a resource found before a replacement stays readable.
std::deque<ResourceTag> g_resource_data;
// By type (folded text, or "#" and the number) and id.
std::map<std::string, std::map<WORD, ResourceTag*>> g_resources;

std::string type_key(const char* type)
{
    // MAKEINTRESOURCEA(10) gives the key "#10"; a text type is folded, so "Wave" and "WAVE" share
    // a key.
    if (IS_INTRESOURCE(type)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(type));
    return mbcs_fold_case(type);
}

bool own_module(HMODULE module)
{
    return !module || module == GetModuleHandleA(nullptr);
}

} // namespace

void resource_add(const char* type, WORD id, std::span<const std::uint8_t> bytes)
{
    if (!type) return;
    std::lock_guard lock(g_resource_lock);
    ResourceTag& data = g_resource_data.emplace_back(ResourceTag{{bytes.begin(), bytes.end()}});
    g_resources[type_key(type)][id] = &data;
}

HRSRC FindResourceA(HMODULE module, const char* name, const char* type)
{
    if (!own_module(module)) return win_fail(ERROR_RESOURCE_DATA_NOT_FOUND, HRSRC{});
    if (!type || !name) return win_fail(ERROR_INVALID_PARAMETER, HRSRC{});
    std::lock_guard lock(g_resource_lock);
    auto of_type = g_resources.find(type_key(type));
    if (of_type == g_resources.end()) return win_fail(ERROR_RESOURCE_TYPE_NOT_FOUND, HRSRC{});
    // Checked after the type, so a text name fails with ERROR_RESOURCE_NAME_NOT_FOUND only for a
    // type that exists.
    if (!IS_INTRESOURCE(name)) return win_fail(ERROR_RESOURCE_NAME_NOT_FOUND, HRSRC{});
    auto found = of_type->second.find(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)));
    if (found == of_type->second.end()) return win_fail(ERROR_RESOURCE_NAME_NOT_FOUND, HRSRC{});
    return found->second;
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    return resource ? static_cast<DWORD>(resource->bytes.size()) : 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    return resource;
}

void* LockResource(HGLOBAL data)
{
    return data ? static_cast<ResourceTag*>(data)->bytes.data() : nullptr;
}

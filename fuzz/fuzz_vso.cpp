// A vertex shader: the first byte gives the declaration's token count, those tokens follow (the
// target ends them, as the game's declarations are always whole), and the rest is the byte code,
// bounded by its size as a file would bound it. A created shader is translated to GLSL, selected
// and deleted.
#include "fuzz_common.h"
#include "fuzz_device.h"
#include "platform/impl/d3d8_gl_vs.h"
#include "platform/impl/d3d8_state.h"

#include <cstring>
#include <vector>

// A constant token carries up to 15 registers of 4 words; an extension token up to 31 words.
constexpr std::size_t k_declaration_slack = 64;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IDirect3DDevice8& device = fuzz_device();
    if (size == 0) return 0;
    const std::size_t tokens = std::min<std::size_t>(data[0], (size - 1) / sizeof(DWORD));
    // The end token, then room for the data of a constant or extension token that claims more
    // than is left, and the end again: the game's declarations are whole, only their tokens vary.
    std::vector<DWORD> declaration(tokens + 1 + k_declaration_slack + 1, 0);
    std::memcpy(declaration.data(), data + 1, tokens * sizeof(DWORD));
    declaration[tokens] = D3DVSD_END();
    declaration.back() = D3DVSD_END();
    const std::size_t code_at = 1 + tokens * sizeof(DWORD);
    std::vector<DWORD> code((size - code_at) / sizeof(DWORD));
    if (!code.empty()) std::memcpy(code.data(), data + code_at, code.size() * sizeof(DWORD));

    DWORD handle = 0;
    const HRESULT result =
        device.CreateVertexShader(declaration.data(), code.data(), &handle, 0, code.size() * sizeof(DWORD));
    if (FAILED(result)) {
        fuzz_check_failure(result);
        return 0;
    }
    const D3DVertexShader* shader = d3d8_vertex_shader(device, handle);
    if (!shader) std::abort();
    const std::string glsl = d3d8_gl_translate_vertex_shader(*shader);
    if (glsl.find("void main") == std::string::npos) std::abort();
    if (device.SetVertexShader(handle) != D3D_OK || device.DeleteVertexShader(handle) != D3D_OK) std::abort();
    return 0;
}

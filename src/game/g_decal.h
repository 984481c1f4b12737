// Ground shadows and other decals: a square of half side `size` centred under an object, written
// as triangles into one of the renderer's triangle batches (g_tri_batches). Projected decals cut
// the collision triangles of set A out of every enabled map mesh, so they follow steps, slopes and
// walls; the quad is one flat square on the ground plane.
#pragma once

#include "game/g_hit.h"
#include "platform/d3dx8.h"
#include "platform/win_types.h"

#include <cstdint>
#include <span>
#include <vector>

constexpr int DECAL_KIND_COUNT = 4;             // kind 2 has a narrow vertical window
constexpr float DECAL_PROBE_DEPTH = 6.0f;       // how far below the object the projection looks
constexpr float DECAL_QUAD_LIFT = 0.025f;       // above the ground, against depth fighting
constexpr std::uint32_t DECAL_GREY_BATCH = 0x8; // batch material bit: colour as opaque grey

// A corner of a kept projection: where it lies and its texture place, with its brightness before
// the decal's strength.
struct DecalKeptCorner {
    float x, y, z;
    float u, v;
    float faded; // fade - (ground - y)
};

// What one decal (a light that stays put) projected last time, with what it was projected from:
// while none of that changed, the projection gives the same triangles, and only their colour is
// made again.
struct DecalKept {
    bool valid = false;
    D3DXVECTOR3 position{};
    float size = 0.0f;
    float ground = 0.0f;
    int kind = 0;
    int batch = 0;
    std::uint64_t meshes_generation = 0; // hit_meshes_generation()
    std::vector<std::pair<std::int32_t, bool>>
        reached;                          // the meshes the probe may reach, and whether they took part
    std::vector<DecalKeptCorner> corners; // 3 a triangle
};

// packed colour: bits 24-31 the strength (/255), bits 0-23 RGB. Unless quad_only, projects and
// falls back to the quad when the batch was full. 0 or E_OUTOFMEMORY; a size of 0 or less draws
// nothing and returns 0. With a kept projection, the triangles it holds are used while they are
// what the projection would give, and it keeps what is projected afresh.
HRESULT decal_draw(const D3DXVECTOR3& position, int kind, int batch, std::uint32_t packed, float size,
                   float ground, const D3DXVECTOR3& normal, bool quad_only, DecalKept* kept = nullptr);
// E_OUTOFMEMORY when the batch has no free triangle at the start, else 0 (also when nothing was
// emitted); stops when the batch fills. A kept projection as for decal_draw.
HRESULT decal_project(const D3DXVECTOR3& position, std::uint32_t packed, int batch, float size, float ground,
                      int kind, DecalKept* kept = nullptr);
// Two triangles on the ground plane at ground + DECAL_QUAD_LIFT; E_OUTOFMEMORY when fewer than two
// triangles are free.
HRESULT decal_draw_quad(int batch, const D3DXVECTOR3& normal, std::uint32_t packed,
                        const D3DXVECTOR3& position, float size, float ground, int kind);
// World start = working start = start, world end = start + direction; no hit.
void decal_probe_init(const D3DXVECTOR3& start, const D3DXVECTOR3& direction, HitProbe& probe, float radius,
                      HitProbeCallback callback, void* data);
// The projection's callback: each listed triangle once, inside the square and the vertical window.
void decal_triangle_cb(std::span<const CollisionList> lists, void* data);

// Where a hero can get to over a loaded scene's collision (set C, as its physics step meets it),
// found from the geometry alone with no tick run: the floors of a grid of columns, the walks, drops
// and standing jumps between neighbouring columns that the hero's body and highest jump allow, and
// the floors from which, once reached from the arrival, no way leads back to the arrival's floor.
// A jump over a wall onto no floor strands the hero as surely: the fall guard holds him where he
// last stood, which may be just past the wall's foot, and no walk leads back through the wall.
#pragma once

#include "game/g_hit.h"
#include "object/actor/go_actor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

struct FloorReachRules {
    ActorBody body;
    float jump_rise; // the highest his feet climb over the floor he jumps from
    // The band of z the fight holds the hero to, when it holds one.
    std::optional<std::pair<float, float>> z_band{};
    float cell = 0.5f;
};

struct FloorSpot {
    float x, y, z;
};

class FloorReach {
public:
    explicit FloorReach(const FloorReachRules& rules) : m_rules(rules) {}

    // Every floor reached from the floor under the arrival that leads back to no floor of it, and
    // every floorless column past a wall that a jump from a reached floor clears; the arrival on no
    // floor gives the arrival itself.
    std::vector<FloorSpot> dead_ends(const D3DXVECTOR3& arrival)
    {
        const std::optional<int> start = floor_under(arrival);
        if (!start) return {{arrival.x, arrival.y, arrival.z}};
        reach_from(*start);
        std::vector<bool> back(m_nodes.size(), false);
        std::deque<int> queue{*start};
        back[*start] = true;
        while (!queue.empty()) {
            const int node = queue.front();
            queue.pop_front();
            for (const int from : m_into[node])
                if (!back[from]) {
                    back[from] = true;
                    queue.push_back(from);
                }
        }
        std::vector<FloorSpot> stuck = m_stranded;
        for (std::size_t node = 0; node < m_nodes.size(); ++node)
            if (!back[node]) stuck.push_back(spot(static_cast<int>(node)));
        return stuck;
    }

private:
    static constexpr float k_wall_normal = 0.5f; // steeper than this is a wall, flatter a floor
    static constexpr float k_top = 200.0f, k_bottom = -200.0f;
    static constexpr float k_skin = 0.01f;

    struct Node {
        int ix, iz;
        float y;
    };

    float centre(int i) const { return (static_cast<float>(i) + 0.5f) * m_rules.cell; }
    FloorSpot spot(int node) const
    {
        const Node& n = m_nodes[static_cast<std::size_t>(node)];
        return {centre(n.ix), n.y, centre(n.iz)};
    }
    bool in_band(int iz) const
    {
        return !m_rules.z_band ||
               (centre(iz) >= m_rules.z_band->first && centre(iz) <= m_rules.z_band->second);
    }

    static std::optional<HitSegment> hit(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
    {
        HitSegment segment;
        hit_segment_init_simple(from, to, segment);
        if (!hit_segment_meshes_c(segment)) return std::nullopt;
        return segment;
    }
    // What crosses the segment: nothing, a slope rising across it, or a wall.
    enum class Crossing { none, slope, wall };
    static Crossing crossing(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
    {
        const std::optional<HitSegment> met = hit(from, to);
        if (!met) return Crossing::none;
        return met->triangle.normal.y > k_wall_normal ? Crossing::slope : Crossing::wall;
    }

    // The floors of a column from the top down, each with room above it for the hero's body.
    const std::vector<float>& floors(int ix, int iz)
    {
        const auto key = std::pair{ix, iz};
        if (const auto found = m_columns.find(key); found != m_columns.end()) return found->second;
        std::vector<float>& heights = m_columns[key];
        const float x = centre(ix), z = centre(iz);
        const float room = m_rules.body.foot_offset + m_rules.body.radius;
        float from = k_top;
        while (const std::optional<HitSegment> met = hit({x, from, z}, {x, k_bottom, z})) {
            const float y = met->hit_point.y;
            if (met->triangle.normal.y > k_wall_normal && !hit({x, y + k_skin, z}, {x, y + room, z}))
                heights.push_back(y);
            from = y - k_skin;
        }
        return heights;
    }

    int node_of(int ix, int iz, float y)
    {
        const auto key = std::tuple{ix, iz, static_cast<int>(std::lround(y * 100.0f))};
        if (const auto found = m_index.find(key); found != m_index.end()) return found->second;
        const int node = static_cast<int>(m_nodes.size());
        m_nodes.push_back({ix, iz, y});
        m_into.emplace_back();
        m_index.emplace(key, node);
        return node;
    }

    std::optional<int> floor_under(const D3DXVECTOR3& at)
    {
        const int ix = static_cast<int>(std::floor(at.x / m_rules.cell));
        const int iz = static_cast<int>(std::floor(at.z / m_rules.cell));
        for (const float y : floors(ix, iz))
            if (y <= at.y) return node_of(ix, iz, y);
        return std::nullopt;
    }

    // The floors of the neighbouring column the hero gets to from the node: up a slope that rises
    // across the way, the slope's floor; else the highest one no higher than the edge its body rides
    // over, walked onto or dropped to; and, when nothing overhead cuts his jump short, those a jump
    // lands on.
    std::vector<int> moves(int node, int ix, int iz)
    {
        const Node from = m_nodes[static_cast<std::size_t>(node)];
        const ActorBody& body = m_rules.body;
        const D3DXVECTOR3 here(centre(from.ix), from.y, centre(from.iz));
        const D3DXVECTOR3 there(centre(ix), from.y, centre(iz));
        const D3DXVECTOR3 step(0.0f, body.foot_offset, 0.0f);
        const std::vector<float>& heights = floors(ix, iz);
        const Crossing way = crossing(here + step, there + step);
        const auto above = std::find_if(heights.rbegin(), heights.rend(),
                                        [&](float y) { return y > from.y + body.foot_offset; });
        const auto below = std::find_if(heights.begin(), heights.end(),
                                        [&](float y) { return y <= from.y + body.foot_offset; });
        std::vector<int> to;
        if (way == Crossing::slope && above != heights.rend()) to.push_back(node_of(ix, iz, *above));
        if (way == Crossing::none && below != heights.end()) to.push_back(node_of(ix, iz, *below));
        const bool head_room =
            !hit(here + D3DXVECTOR3(0.0f, k_skin, 0.0f),
                 here + D3DXVECTOR3(0.0f, m_rules.jump_rise + body.foot_offset + body.radius, 0.0f));
        if (head_room) leaps(from, ix, iz, to);
        return to;
    }

    // Where a jump from the floor lands in the neighbouring column: on each higher floor within its
    // rise when nothing stops the body over that floor's edge, and, when nothing stops it across at
    // the rise's top, on the highest floor under the top: over a wall lower than the rise, whatever
    // lies beyond it.
    void leaps(const Node& from, int ix, int iz, std::vector<int>& to)
    {
        const float foot = m_rules.body.foot_offset, top = from.y + m_rules.jump_rise;
        const auto across_at = [&](float feet) {
            const D3DXVECTOR3 body(0.0f, feet - from.y + foot, 0.0f);
            return crossing(D3DXVECTOR3(centre(from.ix), from.y, centre(from.iz)) + body,
                            D3DXVECTOR3(centre(ix), from.y, centre(iz)) + body);
        };
        const std::vector<float>& heights = floors(ix, iz);
        for (const float y : heights)
            if (y > from.y + foot && y <= top && across_at(y) != Crossing::wall)
                to.push_back(node_of(ix, iz, y));
        if (across_at(top) == Crossing::wall) return;
        const auto under_top =
            std::find_if(heights.begin(), heights.end(), [&](float y) { return y <= top; });
        if (under_top != heights.end())
            to.push_back(node_of(ix, iz, *under_top));
        else if (across_at(from.y) == Crossing::wall)
            m_stranded.push_back({centre(ix), from.y, centre(iz)});
    }

    void reach_from(int start)
    {
        std::vector<bool> seen(m_nodes.size(), false);
        std::deque<int> queue{start};
        seen[start] = true;
        while (!queue.empty()) {
            const int node = queue.front();
            queue.pop_front();
            const Node at = m_nodes[static_cast<std::size_t>(node)];
            for (const auto& [dx, dz] :
                 {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                if (!in_band(at.iz + dz)) continue;
                for (const int next : moves(node, at.ix + dx, at.iz + dz)) {
                    seen.resize(m_nodes.size(), false);
                    m_into[static_cast<std::size_t>(next)].push_back(node);
                    if (seen[static_cast<std::size_t>(next)]) continue;
                    seen[static_cast<std::size_t>(next)] = true;
                    queue.push_back(next);
                }
            }
        }
    }

    FloorReachRules m_rules;
    std::map<std::pair<int, int>, std::vector<float>> m_columns;
    std::map<std::tuple<int, int, int>, int> m_index;
    std::vector<Node> m_nodes;
    std::vector<std::vector<int>> m_into; // the nodes each node is reached from
    std::vector<FloorSpot> m_stranded;    // past a wall, over no floor
};

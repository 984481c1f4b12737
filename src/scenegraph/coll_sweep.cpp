#include "scenegraph/coll_sweep.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

bool g_coll_sweep_shortcuts = true;

namespace {

constexpr float MIN_MOTION = 0.00001f;
constexpr float INSIDE_TOLERANCE = 0.00001f;
constexpr float FACE_BEHIND_LIMIT = -0.00002f;
constexpr float TIE_TIME = 0.00001f;
constexpr float SAME_PLANE_DOT = 0.99999f;
// A path that passes an edge or a vertex at a squared distance of this or more only grazes it.
// Counting grazes would make every seam of a flat floor a contact, each restarting the slide.
constexpr float GRAZE_SQUARED = 0.999f;
// A body resting on a face after a push-out sits at distance 1 give or take rounding; without
// this margin it would count as overlapping again and spend every pass on pushes of nothing.
constexpr float OVERLAP_MARGIN = 0.00001f;
// Below this the motion counts as parallel to a plane or an edge, and divisions by it would
// only produce noise.
constexpr float PARALLEL_LIMIT = 1e-7f;
constexpr Vec3 RAY_DOWN{0, -510.0f, 0};
// How far from a pass's path a contact can lie: a unit away, a stored normal a little longer than
// a unit, and a face hit up to FACE_BEHIND_LIMIT behind the start.
constexpr float CONTACT_REACH = 1.01f - FACE_BEHIND_LIMIT;
// Of a box's largest coordinate, for the rounding of the tests that the boxes stand for.
constexpr float BOX_ROUNDING = 1e-4f;
// A centre this far (and the corners' distance off the stored plane) in front of a triangle's
// plane lies more than a unit from every point of it, even through a stored normal up to 0.5 %
// longer or shorter than a unit.
constexpr float CLEAR_OF_PLANE = 1.02f;

enum ContactKind : std::uint32_t {
    CONTACT_FACE = 1,
    CONTACT_EDGE = 2,
    CONTACT_VERTEX = 3,
    CONTACT_OVERLAP = 4,
};

struct CollisionContact {
    const CollisionTriangle* triangle; // the scaled copy
    Vec3 normal;                       // of the contact plane, toward the sphere's centre
    float t; // along the motion direction, unit-sphere space; the penetration (< 0) for an overlap
    ContactKind kind;
};

// The moving unit sphere of one pass.
struct Mover {
    Vec3 centre;
    Vec3 direction;
    float length;
};

// An edge of a scaled triangle, with the direction and the length that every pass needs of it.
struct SolverEdge {
    Vec3 start;
    Vec3 end;
    Vec3 unit; // (0, 0, 0) when the edge is too short to give a direction
    float length;
    bool has_direction;
};

// A listed triangle scaled into unit-sphere space, with its edges.
struct SolverTriangle {
    CollisionTriangle triangle;
    SolverEdge edges[3]; // c-a, a-b and b-c
};

// A listed triangle as every pass first sees it, in unit-sphere space. It is scaled in full only
// when a pass first reaches it: most listed triangles never come near the body.
struct SolverCandidate {
    Box3 contact_box;     // where its contacts can lie
    float clear_distance; // a centre farther than this in front of the plane cannot touch it
    const CollisionTriangle* listed;
    SolverTriangle* scaled; // null until a pass reaches it
};

std::vector<const CollisionTriangle*> g_coll_ignore_list;
std::vector<CollisionContact> g_coll_contacts;
std::vector<SolverCandidate> g_coll_candidates;
// Reserved for every candidate before the passes, so the contacts' pointers into it hold.
std::vector<SolverTriangle> g_coll_scaled;
float g_coll_unit_scale = 1.0f; // of the sweep under way

Vec3 add(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 mul(const Vec3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}
Vec3 mul_each(const Vec3& a, const Vec3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
float dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const Vec3& v)
{
    return math_sqrt_fast(dot(v, v));
}
bool finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The unit vector, or the fallback where the vector is too short to give a direction.
Vec3 unit_or(const Vec3& v, const Vec3& fallback)
{
    float squared = dot(v, v);
    return squared > FLT_MIN ? mul(v, 1.0f / math_sqrt_fast(squared)) : fallback;
}

// Triangles without an area or with an unusable stored plane (a zero or corrupt normal,
// corners that are not finite) can only produce noise; the searches pass over them.
bool usable(const CollisionTriangle& triangle)
{
    float n2 = dot(triangle.normal, triangle.normal);
    Vec3 area = cross(sub(triangle.b, triangle.a), sub(triangle.c, triangle.a));
    return n2 > 0.99f && n2 < 1.01f && std::isfinite(triangle.d) && finite(triangle.a) &&
           finite(triangle.b) && finite(triangle.c) && dot(area, area) > FLT_MIN;
}

bool inside_triangle(const CollisionTriangle& triangle, const Vec3& p, float tolerance)
{
    const Vec3& n = triangle.normal;
    return dot(cross(sub(triangle.b, triangle.a), sub(p, triangle.a)), n) >= -tolerance &&
           dot(cross(sub(triangle.c, triangle.b), sub(p, triangle.b)), n) >= -tolerance &&
           dot(cross(sub(triangle.a, triangle.c), sub(p, triangle.c)), n) >= -tolerance;
}

// Where the segment from the start along the unit direction crosses the triangle (either side)
// at s in (0, length], with s below the limit. The cheap plane test goes first, as most listed
// triangles fail it, and the triangle's own soundness last, as few reach it.
bool segment_crossing(const CollisionTriangle& triangle, const Vec3& start, const Vec3& direction,
                      float segment_length, float limit, float& s, Vec3& hit)
{
    const float approach = dot(triangle.normal, direction);
    if (std::fabs(approach) < PARALLEL_LIMIT) return false;
    s = -(dot(triangle.normal, start) + triangle.d) / approach;
    if (!(s > 0 && s <= segment_length && s < limit)) return false;
    hit = add(start, mul(direction, s));
    return inside_triangle(triangle, hit, INSIDE_TOLERANCE) && usable(triangle);
}

// The point of the triangle's boundary nearest to p: a vertex, or a point inside an edge.
struct BoundaryPoint {
    Vec3 point;
    bool vertex;
    Vec3 edge_start; // for an edge point: the edge's start, unit direction and length
    Vec3 edge_unit;
    float edge_length;
};

SolverEdge solver_edge(const Vec3& start, const Vec3& end)
{
    Vec3 along = sub(end, start);
    float edge_length = length(along);
    bool has_direction = dot(along, along) > FLT_MIN;
    return {start, end, has_direction ? mul(along, 1.0f / edge_length) : Vec3{}, edge_length, has_direction};
}

BoundaryPoint nearest_boundary(const SolverTriangle& shape, const Vec3& p)
{
    BoundaryPoint best{};
    float best_distance = FLT_MAX;
    for (const SolverEdge& edge : shape.edges) {
        BoundaryPoint candidate{edge.start, true, edge.start, edge.unit, edge.length};
        if (edge.has_direction) {
            float e = dot(sub(p, edge.start), edge.unit);
            if (e > edge.length)
                candidate.point = edge.end;
            else if (e >= 0)
                candidate = {add(edge.start, mul(edge.unit, e)), false, edge.start, edge.unit, edge.length};
        }
        Vec3 gap = sub(p, candidate.point);
        float distance = dot(gap, gap);
        if (distance < best_distance) {
            best_distance = distance;
            best = candidate;
        }
    }
    return best;
}

Vec3 closest_point(const SolverTriangle& shape, const Vec3& p, float plane_distance)
{
    Vec3 on_plane = sub(p, mul(shape.triangle.normal, plane_distance));
    return inside_triangle(shape.triangle, on_plane, 0) ? on_plane : nearest_boundary(shape, on_plane).point;
}

// The sphere reaches the vertex when the ray from the vertex back along the motion meets it. The
// near miss is measured across the motion: as the difference of two squared lengths it would be
// lost to rounding for a vertex far along a long move.
bool vertex_contact(const Vec3& vertex, const Mover& mover, CollisionContact& contact)
{
    Vec3 w = sub(vertex, mover.centre);
    float b = dot(w, mover.direction);
    Vec3 across = sub(w, mul(mover.direction, b));
    float closest_squared = dot(across, across);
    if (closest_squared >= GRAZE_SQUARED) return false;
    float t = b - math_sqrt_fast(1 - closest_squared);
    Vec3 centre_at = add(mover.centre, mul(mover.direction, t));
    Vec3 normal = unit_or(sub(centre_at, vertex), mul(mover.direction, -1));
    if (dot(sub(mover.centre, vertex), normal) <= 0) return false;
    contact.normal = normal;
    contact.t = t;
    contact.kind = CONTACT_VERTEX;
    return true;
}

// The sphere's centre reaches distance 1 from the edge's line, touching it within the edge. The
// near miss is measured across the motion, as for a vertex.
bool edge_contact(const BoundaryPoint& edge, const Mover& mover, CollisionContact& contact)
{
    Vec3 w = sub(mover.centre, edge.edge_start);
    Vec3 w_across = sub(w, mul(edge.edge_unit, dot(w, edge.edge_unit)));
    Vec3 d_across = sub(mover.direction, mul(edge.edge_unit, dot(mover.direction, edge.edge_unit)));
    float a = dot(d_across, d_across);
    if (a < PARALLEL_LIMIT) return false;
    float closest_t = -dot(w_across, d_across) / a;
    Vec3 closest = add(w_across, mul(d_across, closest_t));
    float closest_squared = dot(closest, closest);
    if (closest_squared >= GRAZE_SQUARED) return false;
    float t = closest_t - math_sqrt_fast((1 - closest_squared) / a);
    Vec3 centre_at = add(mover.centre, mul(mover.direction, t));
    float e = dot(sub(centre_at, edge.edge_start), edge.edge_unit);
    float along = e / edge.edge_length;
    if (along < -FLT_EPSILON || along > 1 + FLT_EPSILON) return false;
    Vec3 touch = add(edge.edge_start, mul(edge.edge_unit, e));
    contact.normal = unit_or(sub(centre_at, touch), mul(mover.direction, -1));
    contact.t = t;
    contact.kind = CONTACT_EDGE;
    return true;
}

bool test_triangle(const SolverCandidate& candidate, const Mover& mover, CollisionContact& contact)
{
    const SolverTriangle& shape = *candidate.scaled;
    const CollisionTriangle& triangle = shape.triangle;
    contact.triangle = &triangle;
    float distance = dot(triangle.normal, mover.centre) + triangle.d;
    if (!(distance > 0)) return false;

    // An overlap is resolved whatever the motion, so it is looked for before the motion's
    // direction can end the test. A centre clear of the plane is more than a unit away.
    float gap = FLT_MAX;
    if (!(g_coll_sweep_shortcuts && distance > candidate.clear_distance)) {
        Vec3 nearest = closest_point(shape, mover.centre, distance);
        Vec3 away = sub(mover.centre, nearest);
        gap = length(away);
        if (gap < 1 - OVERLAP_MARGIN) {
            contact.normal = unit_or(away, triangle.normal);
            contact.t = gap - 1;
            contact.kind = CONTACT_OVERLAP;
            return true;
        }
    }

    float approach = dot(triangle.normal, mover.direction);
    if (std::fabs(approach) < PARALLEL_LIMIT) return false;
    Vec3 lowest = sub(mover.centre, triangle.normal);
    float s = -(dot(triangle.normal, lowest) + triangle.d) / approach;
    Vec3 hit = add(lowest, mul(mover.direction, s));
    if (inside_triangle(triangle, hit, INSIDE_TOLERANCE)) {
        // A hit behind the start is ignored, unless the body already rests on the triangle: a
        // touch as deep as a rounding error, met at a glancing angle, puts the hit far back
        // along the motion, and ignoring it would let the body sink into the face.
        if (s < FACE_BEHIND_LIMIT) {
            if (gap > 1) return false;
            s = 0;
        }
        contact.normal = triangle.normal;
        contact.t = s;
        contact.kind = CONTACT_FACE;
    } else {
        BoundaryPoint boundary = nearest_boundary(shape, hit);
        bool touched = boundary.vertex ? vertex_contact(boundary.point, mover, contact)
                                       : edge_contact(boundary, mover, contact);
        // A touch behind the start lies on the way the body came, not on the one it takes:
        // taking it would move the body back into the geometry.
        if (!touched || contact.t < FACE_BEHIND_LIMIT) return false;
    }
    return contact.t <= mover.length && dot(contact.normal, mover.direction) < 0;
}

// Keeps the earliest contacts: a clearly earlier one replaces them, one within the tie time
// joins them unless a kept one lies in the same plane.
void keep_earliest(const CollisionContact& contact)
{
    if (!g_coll_contacts.empty()) {
        float first = g_coll_contacts.front().t;
        if (contact.t > first + TIE_TIME) return;
        if (contact.t < first - TIE_TIME) {
            g_coll_contacts.clear();
        } else {
            for (const CollisionContact& kept : g_coll_contacts)
                if (dot(kept.normal, contact.normal) > SAME_PLANE_DOT) return;
        }
    }
    g_coll_contacts.push_back(contact);
}

float largest_coordinate(const Box3& box)
{
    return std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z), std::fabs(box.max.x),
                     std::fabs(box.max.y), std::fabs(box.max.z)});
}

Box3 grown(const Box3& box, float by)
{
    const float margin = by + BOX_ROUNDING * (1.0f + largest_coordinate(box));
    return {sub(box.min, {margin, margin, margin}), add(box.max, {margin, margin, margin})};
}

bool boxes_touch(const Box3& a, const Box3& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

Box3 box_of(const Vec3& a, const Vec3& b)
{
    return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
            {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
}

// Where the triangle's contacts can lie: its corners' box grown by what the tests accept beyond
// the corners. The inside tolerance widens the triangle by its own share of the (projected) area,
// an edge contact runs a rounding past its ends, and a stored plane may sit off the corners. A
// triangle the normal sees edge-on has no bound: it is tested on every pass.
Box3 contact_box(const CollisionTriangle& triangle, float off_plane)
{
    const Box3 edge = box_of(triangle.a, triangle.b);
    const Box3 box = {{std::min(edge.min.x, triangle.c.x), std::min(edge.min.y, triangle.c.y),
                       std::min(edge.min.z, triangle.c.z)},
                      {std::max(edge.max.x, triangle.c.x), std::max(edge.max.y, triangle.c.y),
                       std::max(edge.max.z, triangle.c.z)}};
    const float projected_area =
        std::fabs(dot(cross(sub(triangle.b, triangle.a), sub(triangle.c, triangle.a)), triangle.normal));
    if (!(projected_area > FLT_MIN)) return {{-FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}};
    const Vec3 extent = sub(box.max, box.min);
    const float size = extent.x + extent.y + extent.z;
    const float slack =
        3.0f * INSIDE_TOLERANCE * size / projected_area + 2.0f * FLT_EPSILON * size + 1.05f * off_plane;
    return grown(box, slack);
}

// The corners' largest distance off the stored plane.
float off_plane(const CollisionTriangle& triangle)
{
    return std::max({std::fabs(dot(triangle.normal, triangle.a) + triangle.d),
                     std::fabs(dot(triangle.normal, triangle.b) + triangle.d),
                     std::fabs(dot(triangle.normal, triangle.c) + triangle.d)});
}

CollisionTriangle scaled_copy(const CollisionTriangle& triangle, float scale)
{
    CollisionTriangle scaled = triangle;
    scaled.a = mul(triangle.a, scale);
    scaled.b = mul(triangle.b, scale);
    scaled.c = mul(triangle.c, scale);
    scaled.d = triangle.d * scale;
    scaled.cross_length = triangle.cross_length * scale;
    scaled.centroid = mul(add(add(scaled.a, scaled.b), scaled.c), 1.0f / 3.0f);
    return scaled;
}

// Every point of the triangle lies within off_plane of the plane, so a centre in front of it by
// more than that and a unit's worth (and the rounding of coordinates this large) is clear of it.
SolverCandidate solver_candidate(const CollisionTriangle& listed, float scale)
{
    const CollisionTriangle scaled = scaled_copy(listed, scale);
    const float off = off_plane(scaled);
    const Box3 box = contact_box(scaled, off);
    return {box, CLEAR_OF_PLANE + 1.05f * off + BOX_ROUNDING * (1.0f + largest_coordinate(box)), &listed,
            nullptr};
}

SolverTriangle& reach_candidate(SolverCandidate& candidate)
{
    if (!candidate.scaled) {
        const CollisionTriangle scaled = scaled_copy(*candidate.listed, g_coll_unit_scale);
        candidate.scaled = &g_coll_scaled.emplace_back(
            SolverTriangle{scaled,
                           {solver_edge(scaled.c, scaled.a), solver_edge(scaled.a, scaled.b),
                            solver_edge(scaled.b, scaled.c)}});
    }
    return *candidate.scaled;
}

// Every contact of the pass lies in this box: a triangle whose contact box misses it has none.
Box3 pass_box(const Mover& mover)
{
    return grown(box_of(mover.centre, add(mover.centre, mul(mover.direction, mover.length))), CONTACT_REACH);
}

void find_contacts(const Mover& mover)
{
    g_coll_contacts.clear();
    const Box3 reach = pass_box(mover);
    for (SolverCandidate& candidate : g_coll_candidates) {
        if (g_coll_sweep_shortcuts && !boxes_touch(candidate.contact_box, reach)) continue;
        const CollisionTriangle* triangle = &reach_candidate(candidate).triangle;
        if (std::find(g_coll_ignore_list.begin(), g_coll_ignore_list.end(), triangle) !=
            g_coll_ignore_list.end())
            continue;
        CollisionContact contact;
        if (test_triangle(candidate, mover, contact)) keep_earliest(contact);
    }
}

template <typename Visit> void for_each_listed(const Visit& visit)
{
    for (const CollisionList& list : g_coll_work_list)
        for (std::uint32_t i = 0; i < list.count; ++i)
            visit(*list.triangles[i]);
}

void clear_collected_marks()
{
    for_each_listed([](CollisionTriangle& triangle) { triangle.attributes[COLL_ATTR_COLLECTED] = 0; });
}

// Whether the triangle is met for the first time in this search; marks it.
bool collect(CollisionTriangle& triangle)
{
    if (triangle.attributes[COLL_ATTR_COLLECTED]) return false;
    triangle.attributes[COLL_ATTR_COLLECTED] = 1;
    return true;
}

// What the candidates were last prepared from: the listed triangles in list order, the scale and
// the triangles' state. A sweep with the same list and scale (the nudges after a move, a body at
// rest tick after tick) takes them as they are: they depend on nothing else.
struct PreparedFrom {
    std::vector<const CollisionTriangle*> listed;
    float scale = 0.0f;
    std::uint64_t model_generation = 0;
    std::uint64_t triangle_changes = 0;
    bool valid = false;
};
PreparedFrom g_coll_prepared;
std::uint64_t g_coll_triangle_changes = 0;

bool prepared_from_work_list(float scale)
{
    const PreparedFrom& from = g_coll_prepared;
    if (!from.valid || from.scale != scale || from.model_generation != coll_model_generation() ||
        from.triangle_changes != g_coll_triangle_changes)
        return false;
    std::size_t at = 0;
    for (const CollisionList& list : g_coll_work_list) {
        if (from.listed.size() - at < list.count) return false;
        if (!std::equal(list.triangles, list.triangles + list.count, from.listed.begin() + at)) return false;
        at += list.count;
    }
    return at == from.listed.size();
}

void remember_work_list(float scale)
{
    PreparedFrom& from = g_coll_prepared;
    from.listed.clear();
    for (const CollisionList& list : g_coll_work_list)
        from.listed.insert(from.listed.end(), list.triangles, list.triangles + list.count);
    from.scale = scale;
    from.model_generation = coll_model_generation();
    from.triangle_changes = g_coll_triangle_changes;
    from.valid = true;
}

// Each listed triangle once, to be scaled uniformly into unit-sphere space.
void prepare_candidates(float scale)
{
    g_coll_unit_scale = scale;
    if (g_coll_sweep_shortcuts && prepared_from_work_list(scale)) return;
    std::size_t listed = 0;
    for (const CollisionList& list : g_coll_work_list)
        listed += list.count;
    if (g_coll_candidates.capacity() < listed) g_coll_candidates.reserve(2 * listed);
    g_coll_candidates.clear();
    clear_collected_marks();
    for_each_listed([scale](CollisionTriangle& triangle) {
        if (collect(triangle) && usable(triangle))
            g_coll_candidates.push_back(solver_candidate(triangle, scale));
    });
    g_coll_scaled.clear();
    if (g_coll_scaled.capacity() < g_coll_candidates.size())
        g_coll_scaled.reserve(g_coll_candidates.capacity());
    remember_work_list(scale);
}

const CollisionContact* most_opposed(const Vec3& direction, const CollisionContact* other)
{
    const CollisionContact* best = nullptr;
    float lowest = 2.0f;
    for (const CollisionContact& contact : g_coll_contacts) {
        float facing = dot(contact.normal, direction);
        if (&contact != other && facing < lowest) {
            lowest = facing;
            best = &contact;
        }
    }
    return best;
}

// The whole motion, slid on the plane: the difference of the projections of the position and
// of the position + motion is the motion less its part along the normal.
Vec3 slide_on_plane(const Vec3& motion, const Vec3& normal)
{
    return sub(motion, mul(normal, dot(normal, motion)));
}

// The motion taken along the crease of two planes: its components weighted by the crease's,
// kept to the part that goes along the old motion. A crease that leaves nothing turns the
// motion straight up.
Vec3 slide_on_crease(const Vec3& motion, float motion_length, const Vec3& n1, const Vec3& n2)
{
    Vec3 crease = cross(n1, n2);
    Vec3 weighted{std::fabs(crease.x) * motion.x, std::fabs(crease.y) * motion.y,
                  std::fabs(crease.z) * motion.z};
    if (dot(weighted, weighted) <= FLT_MIN) return {0, motion_length, 0};
    Vec3 along = unit_or(weighted, {0, 1, 0});
    return mul(along, dot(along, motion));
}

// Moves to the earliest contact and returns the next pass's motion.
Vec3 resolve_contacts(Vec3& position, const Vec3& motion, const Mover& mover)
{
    const CollisionContact& first = g_coll_contacts.front();
    if (first.kind == CONTACT_OVERLAP) {
        position = sub(position, mul(first.normal, first.t));
        return motion;
    }
    position = add(position, mul(mover.direction, first.t));
    if (g_coll_contacts.size() == 1) {
        g_coll_ignore_list.push_back(first.triangle);
        return slide_on_plane(motion, first.normal);
    }
    const CollisionContact* a = most_opposed(mover.direction, nullptr);
    const CollisionContact* b = most_opposed(mover.direction, a);
    g_coll_ignore_list.push_back(a->triangle);
    g_coll_ignore_list.push_back(b->triangle);
    return slide_on_crease(motion, mover.length, a->normal, b->normal);
}

// What a pass starts from: a pass depends on nothing else, so once a body caught between faces
// comes back to a state, the passes go round and round, and the state after the last pass is one
// of those already seen. The centre must come back exactly; the move a slide hands back is
// computed afresh each pass, and its rounding wanders by a few units in the last place while the
// centres it leads to come back bit for bit.
struct PassState {
    Vec3 centre;
    Vec3 move;
    std::array<const CollisionTriangle*, 2> ignored;
    std::size_t ignored_count;
};

bool same_bits(const Vec3& a, const Vec3& b)
{
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

// Of the larger move's largest component.
constexpr float REPEAT_ULPS = 4.0f;

float largest_component(const Vec3& v)
{
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

bool same_within_rounding(const Vec3& a, const Vec3& b)
{
    const float bound = REPEAT_ULPS * FLT_EPSILON * std::max(largest_component(a), largest_component(b));
    return largest_component(sub(a, b)) <= bound;
}

bool same_state(const PassState& a, const PassState& b)
{
    return same_bits(a.centre, b.centre) && same_within_rounding(a.move, b.move) &&
           a.ignored_count == b.ignored_count &&
           std::equal(a.ignored.begin(), a.ignored.begin() + a.ignored_count, b.ignored.begin());
}

// Keeps the state of this pass; true, with the centre and the motion of the last pass's end, when
// it repeats an earlier one.
bool repeats(std::array<PassState, COLL_SWEEP_PASSES>& passes, int pass, Vec3& centre, Vec3& move)
{
    PassState& state = passes[static_cast<std::size_t>(pass)];
    state = {centre, move, {}, g_coll_ignore_list.size()};
    if (state.ignored_count > state.ignored.size()) return false;
    std::copy(g_coll_ignore_list.begin(), g_coll_ignore_list.end(), state.ignored.begin());
    for (int earlier = 0; earlier < pass; ++earlier) {
        if (!same_state(passes[static_cast<std::size_t>(earlier)], state)) continue;
        const int period = pass - earlier;
        const PassState& last =
            passes[static_cast<std::size_t>(earlier + (COLL_SWEEP_PASSES - pass) % period)];
        centre = last.centre;
        move = last.move;
        return true;
    }
    return false;
}

} // namespace

void coll_alloc_work()
{
    g_coll_work_list.reserve(COLL_WORK_LIST_START);
    g_coll_ignore_list.reserve(COLL_IGNORE_LIST_START);
    g_coll_contacts.reserve(COLL_CONTACT_LIST_START);
}

void coll_sweep_triangles_changed()
{
    ++g_coll_triangle_changes;
}

void coll_free_work()
{
    g_coll_prepared = {};
    g_coll_work_list = {};
    g_coll_ignore_list = {};
    g_coll_contacts = {};
    g_coll_candidates = {};
    g_coll_scaled = {};
}

void coll_sweep_ellipsoid(Vec3& position, Vec3& motion, const SweepRecord& sweep, const Vec3& radii)
{
    position = sweep.position;
    motion = sweep.motion;
    if (!(radii.x > 0 && radii.y > 0 && radii.z > 0) || !finite(radii) || !finite(position) ||
        !finite(motion))
        return;

    const Vec3 to_unit{1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    prepare_candidates(to_unit.x);
    Vec3 centre = mul_each(position, to_unit);
    Vec3 move = mul_each(motion, to_unit);
    const Vec3 initial = move;
    g_coll_ignore_list.clear();
    std::array<PassState, COLL_SWEEP_PASSES> passes;
    for (int pass = 0; pass < COLL_SWEEP_PASSES; ++pass) {
        if (g_coll_sweep_shortcuts && repeats(passes, pass, centre, move)) break;
        float move_length = length(move);
        if (move_length < MIN_MOTION) break;
        const Mover mover{centre, mul(move, 1.0f / move_length), move_length};
        find_contacts(mover);
        if (g_coll_contacts.empty()) {
            centre = add(centre, move);
            break;
        }
        // The triangles the last pass resolved were skipped in this pass only.
        g_coll_ignore_list.clear();
        move = resolve_contacts(centre, move, mover);
        if (dot(move, initial) < 0) move = {0, 0, 0};
    }
    position = mul_each(centre, radii);
    motion = mul_each(move, radii);
}

void coll_segment_nearest_hit(Vec3& point, float& distance, CollisionTriangle*& triangle,
                              SweepRecord& segment)
{
    distance = FLT_MAX;
    triangle = nullptr;
    const Vec3& direction = coll_sweep_direction(segment);
    const float segment_length = coll_sweep_length(segment);
    // A triangle that several leaves list is tested again rather than marked: the test reads what
    // a mark would have written, and its repeat never wins over itself.
    for_each_listed([&](CollisionTriangle& candidate) {
        float s = 0.0f;
        Vec3 hit{};
        if (!segment_crossing(candidate, segment.position, direction, segment_length, distance, s, hit))
            return;
        distance = s;
        point = hit;
        triangle = &candidate;
    });
}

bool coll_segment_any_hit(SweepRecord& segment)
{
    const Vec3& direction = coll_sweep_direction(segment);
    const float segment_length = coll_sweep_length(segment);
    for (const CollisionList& list : g_coll_work_list) {
        for (std::uint32_t i = 0; i < list.count; ++i) {
            float s = 0.0f;
            Vec3 hit{};
            if (segment_crossing(*list.triangles[i], segment.position, direction, segment_length, FLT_MAX, s,
                                 hit))
                return true;
        }
    }
    return false;
}

bool math_vertical_ray_triangle(const Vec3& point, const Vec3& a, const Vec3& b, const Vec3& c, float& t,
                                float& u, float& v)
{
    Vec3 edge1 = sub(b, a);
    Vec3 edge2 = sub(c, a);
    Vec3 p = cross(RAY_DOWN, edge2);
    float det = dot(edge1, p);
    if (det < FLT_EPSILON) return false;
    Vec3 from_a = sub(point, a);
    float uu = dot(from_a, p);
    if (uu < 0 || uu > det) return false;
    Vec3 q = cross(from_a, edge1);
    float vv = dot(RAY_DOWN, q);
    if (vv < 0 || uu + vv > det) return false;
    float inverse = 1.0f / det;
    t = dot(edge2, q) * inverse;
    u = uu * inverse;
    v = vv * inverse;
    return true;
}

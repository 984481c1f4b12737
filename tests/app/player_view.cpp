// The view reads what the renderer was handed this frame (the render queue's items) and the
// camera's projection, not the pixels: a character is seen when its sprite was queued and its
// feet lie inside the viewport, a boss when its model was queued (which the boss does only for a
// model within the view).
#include "player_view.h"

#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "gfx/go_popup.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndtext.h"
#include "object/wnd/go_wndzzz.h"
#include "object/xx/go_xx.h"
#include "scenegraph/model.h"
#include "scenegraph/renderer_camera.h"
#include "scenegraph/renderer_queue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace {

// The ground is looked at this far around the camera's target.
constexpr float k_ground_reach = 24.0f;
// A surface whose normal rises this far above the horizontal is floor.
constexpr float k_floor_rise = 0.7f;

// What the renderer was handed this frame: the objects of its callbacks and the matrices of its
// quads.
struct Queued {
    // The user pointers of callback items; a boss counts as drawn when one of them is its address.
    std::unordered_set<const void*> users;
    // The addresses of quad items' world matrices; an actor is matched by the address of its own
    // billboard matrix, not by the matrix's value.
    std::unordered_set<const D3DXMATRIX*> quad_worlds;
    // Set when any callback item draws through hud_draw_cb; otherwise every gauge reads as not
    // shown.
    bool hud = false;
};

// Scans each row of the render queue once per look and ignores every item type but quads and
// callbacks; each cast goes by the item's type field.
Queued queued_this_frame()
{
    Queued queued;
    for (int row = 0; row < RQ_ROW_COUNT; ++row)
        for (const RenderQueueItem* item : rq_row_items(row)) {
            if (item->type == RQ_TYPE_QUAD) {
                queued.quad_worlds.insert(reinterpret_cast<const RqQuadItem*>(item)->world);
            } else if (item->type == RQ_TYPE_CALLBACK) {
                const auto* callback = reinterpret_cast<const RqCallbackItem*>(item);
                queued.users.insert(callback->user);
                queued.hud = queued.hud || callback->callback == hud_draw_cb;
            }
        }
    return queued;
}

// The first count active entries of the pool, in pool order, leaving out any flagged dead.
template <typename T> std::vector<const T*> live(const MemPool<T>& pool)
{
    std::vector<const T*> objects;
    for (std::int32_t i = 0; i < pool.count; ++i) {
        const auto* object = static_cast<const T*>(static_cast<const GoBase*>(pool.active[i]));
        if (!(object->flags & GO_FLAG_DEAD)) objects.push_back(object);
    }
    return objects;
}

SeenPoint point(const D3DXVECTOR3& v)
{
    return {v.x, v.y, v.z};
}

// The fourth row of a D3DX matrix holds its translation.
D3DXVECTOR3 translation(const D3DXMATRIX& m)
{
    return {m._41, m._42, m._43};
}

// Where the point falls on the screen, none behind the eye or outside the viewport.
std::optional<D3DXVECTOR3> on_screen(const D3DXVECTOR3& world)
{
    // A point outside the depth range is turned away before its projection is trusted.
    if (!renderer_point_in_depth_range(world)) return std::nullopt;
    D3DXVECTOR3 pixel;
    D3DXVec3TransformCoord(&pixel, &world, &g_camera_state.screen);
    const D3DVIEWPORT8& v = g_camera_state.viewport;
    const float left = static_cast<float>(v.X), top = static_cast<float>(v.Y);
    // The edges count as inside: a pixel exactly at left plus Width is on screen.
    if (pixel.x < left || pixel.y < top || pixel.x > left + static_cast<float>(v.Width) ||
        pixel.y > top + static_cast<float>(v.Height))
        return std::nullopt;
    return pixel;
}

// The smallest screen rectangle around the projected corners, not clipped to the viewport; with no
// corners it stays inverted, left at the largest float.
SeenBox box_around(std::span<const D3DXVECTOR3> corners)
{
    constexpr float k_far = std::numeric_limits<float>::max();
    SeenBox box{k_far, k_far, -k_far, -k_far};
    for (const D3DXVECTOR3& corner : corners) {
        D3DXVECTOR3 pixel;
        D3DXVec3TransformCoord(&pixel, &corner, &g_camera_state.screen);
        box = {std::min(box.left, pixel.x), std::min(box.top, pixel.y), std::max(box.right, pixel.x),
               std::max(box.bottom, pixel.y)};
    }
    return box;
}

// Both kinds of hurt and being down all read as hurt; any action not listed reads as other.
SeenMotion motion_of(std::int32_t action)
{
    switch (action) {
    case ACTOR_ACTION_STAND:
        return SeenMotion::standing;
    case ACTOR_ACTION_WALK:
        return SeenMotion::walking;
    case ACTOR_ACTION_RUN:
        return SeenMotion::running;
    case ACTOR_ACTION_JUMP:
        return SeenMotion::leaping;
    case ACTOR_ACTION_HURT:
    case ACTOR_ACTION_HEAVY_HURT:
    case ACTOR_ACTION_DOWN:
        return SeenMotion::hurt;
    case ACTOR_ACTION_DEFEAT:
        return SeenMotion::felled;
    case ACTOR_ACTION_GUARD:
        return SeenMotion::guarding;
    case ACTOR_ACTION_ATTACK:
    case ACTOR_ACTION_ATTACK2:
        return SeenMotion::striking;
    default:
        return SeenMotion::other;
    }
}

// A character as its sprite shows it, none when its sprite was not queued or its feet lie
// outside the view.
std::optional<SeenFigure> character(const GoActor& actor, const Queued& queued)
{
    // A character needs its billboard quad queued this frame and a sprite set, which also keeps
    // its look from being empty.
    if (!queued.quad_worlds.contains(&actor.billboard_matrix) || !actor.script.set) return std::nullopt;
    // Visibility is judged at the feet, the position lowered by foot_offset, so a figure whose
    // head shows but whose feet lie off the viewport is not seen.
    const D3DXVECTOR3 feet = actor_position(actor) - D3DXVECTOR3(0.0f, actor.foot_offset, 0.0f);
    if (!on_screen(feet)) return std::nullopt;
    // Only the first sprite quad is read, for the corners, the colour and the glow.
    const QuadVertex* quad = actor.sprite_quads[0];
    D3DXVECTOR3 corners[4];
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR3 local(quad[i].x, quad[i].y, quad[i].z);
        D3DXVec3TransformCoord(&corners[i], &local, &actor.billboard_matrix);
    }
    // The glow keeps the low 24 bits of the specular and drops the top byte; the animation keeps
    // the raw action where motion coarsens it.
    return SeenFigure{.look = player_view_look(actor),
                      .colour = quad[0].diffuse,
                      .glow = quad[0].specular & 0xFFFFFFu,
                      .place = point(feet),
                      .facing = actor.facing,
                      .box = box_around(corners),
                      .motion = motion_of(actor.script.current_action),
                      .animation = actor.script.current_action};
}

// Empty when there is no model or it has no nodes.
std::string model_name(const Model* model)
{
    return model && !model->nodes.empty() ? model->nodes.front().name : "";
}

// A boss's model, or one of its parts drawn on its own, in the boss's tint and flash.
SeenFigure model_figure(const GoBoss& boss, const GoBase& drawn, const std::string& look)
{
    // A part is any drawn object other than the boss itself.
    const bool part = &drawn != &boss;
    const D3DXVECTOR3 at = translation(drawn.world);
    constexpr float k_half = 0.5f;
    // The box is made from a fixed span, half a unit either side of the place and one unit up, not
    // from the model's size, so every boss and part gets the same world extent.
    const D3DXVECTOR3 corners[] = {at - D3DXVECTOR3(k_half, 0.0f, 0.0f),
                                   at + D3DXVECTOR3(k_half, 2 * k_half, 0.0f)};
    // The alpha is clamped to 0 to 1 and put in the colour's top byte: an alpha of 0.5 gives 127,
    // as the cast truncates 127.5.
    const auto alpha = static_cast<std::uint32_t>(std::clamp(boss.alpha, 0.0f, 1.0f) * 255.0f);
    return SeenFigure{.look = look,
                      .model = true,
                      .part = part,
                      .colour = alpha << 24 | 0xFFFFFFu,
                      .glow = boss.flash != 0.0f ? 0xFFFFFFu : 0u,
                      .place = point(at),
                      .facing = boss.yaw,
                      .box = box_around(corners),
                      .animation = static_cast<std::int32_t>(boss.body.instance.range)};
}

// A boss is drawn only when its model's sphere lies in the view; each of its parts sits on a piece
// of that model, and shows where that piece is on the screen.
void see_bosses(const Queued& queued, std::vector<SeenFigure>& figures)
{
    // Only a boss with a callback item queued this frame is seen, and its parts with it.
    boss_for_each_live([&](GoBoss& boss) {
        if (!queued.users.contains(&boss)) return;
        const std::string look = model_name(boss.models[0]);
        figures.push_back(model_figure(boss, boss, look));
        // index counts every slot, empty or dead, so the numbers follow slot positions: with slot
        // 1 empty, the next part is still named part 2.
        int index = 0;
        for (const ObjHandle<GoXx>& slot : boss.Parts()) {
            ++index;
            const GoXx* part = slot.get();
            // A part needs no queued item of its own, only to be alive with its centre on screen.
            if (part && !(part->flags & GO_FLAG_DEAD) && on_screen(translation(part->world)))
                figures.push_back(model_figure(boss, *part, look + " part " + std::to_string(index)));
        }
    });
}

SeenGauge gauge(int which, bool hud_drawn)
{
    const HudGauge& g = g_hud_gauges[which];
    // A max of zero or less reads as not shown, which also keeps the division below from dividing
    // by zero.
    if (!hud_drawn || !hud_gauge_active(which) || g.max <= 0.0f) return {};
    // A fill of target over max, clamped: 30 of 120 gives 0.25. The numbers are rounded, so 29.6
    // shows as 30, and they are set only when the gauge shows them.
    SeenGauge seen{.shown = true, .fill = std::clamp(g.target / g.max, 0.0f, 1.0f)};
    if (g.flags & HUD_GAUGE_SHOW_NUMBERS) {
        seen.value = static_cast<std::int32_t>(std::lround(g.target));
        seen.max = static_cast<std::int32_t>(std::lround(g.max));
    }
    return seen;
}

void see_popups(SeenFrame& frame)
{
    for (const GoPopup* popup : live(g_pool_popup)) {
        // Popups with nothing to draw or fully faded are skipped, as are those whose place is off
        // screen.
        if (popup->triangle_count == 0 || popup->fade <= 0.0f) continue;
        const D3DXVECTOR3 at = translation(popup->world);
        const std::optional<D3DXVECTOR3> pixel = on_screen(at);
        if (!pixel) continue;
        frame.popups.push_back({.text = popup->text,
                                .colour = popup->colour,
                                .place = point(at),
                                .screen_x = pixel->x,
                                .screen_y = pixel->y});
    }
}

void see_windows(SeenFrame& frame)
{
    for (const GoWndDialog* dialog : live(g_pool_wnddialog)) {
        // Item 0 is the title and the rest are rows, so the cursor is shifted to index rows: a
        // cursor of 2 becomes row 1, and one on the title or past the end becomes -1.
        SeenWindow window{.title = dialog->items[0].label};
        for (std::int32_t row = 1; row < dialog->count; ++row)
            window.rows.emplace_back(dialog->items[row].label);
        window.cursor = dialog->cursor >= 1 && dialog->cursor < dialog->count ? dialog->cursor - 1 : -1;
        frame.windows.push_back(std::move(window));
    }
    // The time attack's lists draw their rows through the title's overlays; their cursor mark is
    // the window's own.
    for (const GoWndZzz* list : live(g_pool_wndzzz))
        frame.windows.push_back({.cursor = list->cursor});
    // When several text windows are alive, the last in pool order sets the message; with none, the
    // message stays as the frame was made.
    for (const GoWndText* text : live(g_pool_wndtext))
        frame.message = text->page;
}

D3DXVECTOR3 vector(const Vec3& v)
{
    return {v.x, v.y, v.z};
}

void see_ground(SeenFrame& frame)
{
    const D3DXVECTOR3 centre = g_camera_state.target;
    for (const GoMesh* mesh : live(g_pool_mesh)) {
        // Only enabled meshes of kind 0 with a first collision set give ground.
        if (!mesh->enabled || mesh->kind != 0 || !mesh->has_collision_a) continue;
        for (const CollisionTriangle& triangle : mesh->collision_a.triangles) {
            D3DXVECTOR3 corners[3] = {vector(triangle.a), vector(triangle.b), vector(triangle.c)};
            D3DXVECTOR3 normal = vector(triangle.normal);
            // Corners of non-identity meshes are moved into the world; the normal is turned
            // without translation and renormalized, as the matrix may scale it.
            if (!mesh->identity) {
                for (D3DXVECTOR3& corner : corners)
                    D3DXVec3TransformCoord(&corner, &corner, &mesh->combined);
                D3DXVec3TransformNormal(&normal, &normal, &mesh->combined);
                D3DXVec3Normalize(&normal, &normal);
            }
            const D3DXVECTOR3 middle = (corners[0] + corners[1] + corners[2]) / 3.0f;
            const D3DXVECTOR3 off = middle - centre;
            // The reach is measured from the camera's target to the triangle's centroid, so a
            // large triangle whose centroid lies beyond it is skipped even if a corner is near.
            if (D3DXVec3Length(&off) > k_ground_reach) continue;
            if (std::none_of(std::begin(corners), std::end(corners),
                             [](const D3DXVECTOR3& c) { return on_screen(c).has_value(); }))
                continue;
            frame.ground.push_back({.corners = {point(corners[0]), point(corners[1]), point(corners[2])},
                                    .floor = std::fabs(normal.y) >= k_floor_rise});
        }
    }
}

SeenFrame look_now(std::int32_t tick, PlayerSight sight)
{
    const Queued queued = queued_this_frame();
    SeenFrame frame{.tick = tick, .camera_heading = g_camera_heading};
    for (const GoActor* actor : live(g_pool_actor)) {
        std::optional<SeenFigure> figure = character(*actor, queued);
        if (!figure) continue;
        // The player's actor fills hero rather than figures; when it is not seen, hero stays
        // empty.
        if (actor == g_player)
            frame.hero = std::move(figure);
        else
            frame.figures.push_back(std::move(*figure));
    }
    see_bosses(queued, frame.figures);
    frame.hero_hp = gauge(HUD_GAUGE_HP, queued.hud);
    frame.hero_mp = gauge(HUD_GAUGE_MP, queued.hud);
    frame.foe = gauge(HUD_GAUGE_ENEMY, queued.hud);
    see_popups(frame);
    see_windows(frame);
    // The ground is gathered only when the sight asks for it, as it walks every collision triangle
    // of every mesh.
    if (sight == PlayerSight::with_ground) see_ground(frame);
    return frame;
}

} // namespace

std::optional<std::int32_t> player_blow_number(const SeenPopup& popup)
{
    constexpr std::uint32_t k_blow_colour = 0xFFFFFFu;
    const bool digits = !popup.text.empty() && std::ranges::all_of(popup.text, [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    // At most nine digits keeps stoi within a 32-bit int, as 999999999 fits, and the colour must
    // match exactly.
    if (popup.colour != k_blow_colour || !digits || popup.text.size() > 9) return std::nullopt;
    return std::stoi(popup.text);
}

std::string player_view_look(const GoActor& actor)
{
    return actor.script.set ? "sprite set " + std::to_string(actor.script.set->number) : "";
}

void PlayerView::look()
{
    // The frames form a ring: each look overwrites the slot of the look as many looks back as the
    // ring has slots.
    m_frames[static_cast<std::size_t>(m_looks % static_cast<std::int32_t>(m_frames.size()))] =
        look_now(m_looks, m_sight);
    ++m_looks;
}

const SeenFrame& PlayerView::seen() const
{
    static const SeenFrame k_nothing{};
    // Until more looks than the delay have been made, an empty frame is shown.
    if (m_looks <= PLAYER_VIEW_DELAY) return k_nothing;
    // The frame from PLAYER_VIEW_DELAY looks before the latest: with 10 looks and a delay of 2,
    // frame 7. It is still held only while the ring has more slots than the delay.
    const std::int32_t shown = m_looks - 1 - PLAYER_VIEW_DELAY;
    return m_frames[static_cast<std::size_t>(shown % static_cast<std::int32_t>(m_frames.size()))];
}

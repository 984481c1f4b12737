/*
 * Keeps the shared camera record g_camera_state in step with the eye and target.
 * renderer_set_camera stores the eye, target, unit direction and distance, and
 * renderer_update_camera then rebuilds the view, its inverse and transposes, the heading, the
 * billboard corners, both projections, the screen matrix and the frustum planes from them;
 * anything read from the record before that update is stale. renderer_reset_transforms sets the
 * defaults and the viewport matrix that the screen matrix is built from. The visibility tests read
 * the planes and screen matrix of the last update, and the turning helpers build axis-angle
 * matrices for row vectors.
 */
#include "scenegraph/renderer_camera.h"

#include "lowlv/d3d/d3d_core.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// With row vectors, a point's dot product with column c of a transform gives that one output
// coordinate.
D3DXVECTOR4 column(const D3DXMATRIX& m, int c)
{
    return D3DXVECTOR4(m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]);
}

// The plane is normalised so that D3DXPlaneDotCoord returns world distances, which
// gfx_sphere_in_view compares with a radius.
D3DXPLANE normalized_plane(const D3DXVECTOR4& a, const D3DXVECTOR4& b, float sign)
{
    D3DXPLANE plane(a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w);
    return *D3DXPlaneNormalize(&plane, &plane);
}

float dot4(const D3DXVECTOR3& p, const D3DXVECTOR4& c)
{
    // Treats p as (x, y, z, 1), giving one clip coordinate of the point.
    return p.x * c.x + p.y * c.y + p.z * c.z + c.w;
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The axis and angle that turn the direction onto target - origin. The dot product is clamped
// so rounding never takes acos outside its domain. False when the axis is degenerate.
bool turn_axis_angle(const Vec3& target, const Vec3& origin, const Vec3& direction, Vec3& axis, float& angle)
{
    Vec3 d{target.x - origin.x, target.y - origin.y, target.z - origin.z};
    // The cross product is zero when d or the direction is zero, or when they are parallel or
    // opposite.
    if (vec3_normalize(axis, cross(d, direction)) == 0.0f) return false;
    Vec3 unit_d;
    vec3_normalize(unit_d, d);
    // The angle lies in [0, pi]: direction (0, 0, 1) and d along (1, 0, 0) give a dot product of 0
    // and an angle of pi/2.
    angle = std::acos(std::clamp(dot(direction, unit_d), -1.0f, 1.0f));
    return true;
}

// The rotation by the angle about the unit axis k = normalised cross(d, direction) that turns
// the direction toward d, for row vectors.
void axis_rotation(D3DXMATRIX& out, const Vec3& k, float angle)
{
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    // Worked case: k = (0, 1, 0) and angle pi/2 give the first row (0, 0, 1), so direction (1, 0,
    // 0) turns onto d = (0, 0, 1), the pair whose cross(d, direction) is that k.
    out = D3DXMATRIX(c + t * k.x * k.x, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y, 0.0f, //
                     t * k.x * k.y + s * k.z, c + t * k.y * k.y, t * k.y * k.z - s * k.x, 0.0f, //
                     t * k.x * k.z - s * k.y, t * k.y * k.z + s * k.x, c + t * k.z * k.z, 0.0f, //
                     0.0f, 0.0f, 0.0f, 1.0f);
}

// Only the 3x3 part is used, so any translation in the matrix is ignored, as a direction needs.
Vec3 row_times(const Vec3& v, const D3DXMATRIX& m)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
            v.x * m._13 + v.y * m._23 + v.z * m._33};
}

void update_heading(CameraState& cam)
{
    // _13 and _33 are the x and z of the view's forward axis: forward (0, 0, 1) gives atan2(-1, 0)
    // + pi/2 = 0, and forward (1, 0, 0) gives pi/2.
    float heading = std::atan2(-cam.view._33, cam.view._13) + PI / 2.0f;
    // atan2 returns up to pi, so the sum reaches 3pi/2; this wrap brings the heading back into
    // (-pi, pi].
    if (heading > PI) heading -= 2.0f * PI;
    g_camera_heading = heading;
    D3DXMatrixRotationY(&cam.heading_rotation, heading);
}

void update_billboard(CameraState& cam)
{
    static const D3DXVECTOR3 corners[4] = {
        {-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    cam.billboard = cam.view_inverse;
    // Zeroing the translation leaves only the camera's rotation, so the unit quad's corners turn
    // to face the camera while staying centred on the origin.
    cam.billboard._41 = cam.billboard._42 = cam.billboard._43 = 0.0f;
    for (int i = 0; i < 4; ++i)
        D3DXVec3TransformCoord(&cam.corners[i], &corners[i], &cam.billboard);
}

void update_projection(const CameraState& cam, float near_plane, float far_plane, D3DXMATRIX& proj,
                       D3DXMATRIX& proj_t, D3DXMATRIX& view_proj, D3DXMATRIX& view_proj_t)
{
    D3DXMatrixPerspectiveFovLH(&proj, cam.fov_y, cam.aspect, near_plane, far_plane);
    D3DXMatrixTranspose(&proj_t, &proj);
    // Row vectors pass through the view first, then the projection, so view comes first in the
    // product.
    D3DXMatrixMultiply(&view_proj, &cam.view, &proj);
    D3DXMatrixTranspose(&view_proj_t, &view_proj);
}

} // namespace

void renderer_reset_transforms()
{
    CameraState& cam = g_camera_state;
    cam = {};
    // cam = {} leaves the matrices all zero, so each one is set to the identity explicitly.
    for (D3DXMATRIX* m : {&cam.eye_translation, &cam.view, &cam.view_t, &cam.view_inverse, &cam.proj,
                          &cam.proj_t, &cam.view_proj, &cam.view_proj_t, &cam.viewport_matrix, &cam.screen,
                          &cam.billboard, &cam.heading_rotation, &cam.biased_proj, &cam.biased_proj_t,
                          &cam.biased_view_proj, &cam.biased_view_proj_t})
        D3DXMatrixIdentity(m);
    g_camera_heading = 0.0f;
    cam.fov_y = 0.62831855f;
    cam.aspect = 1.3333334f;
    cam.near_plane = 1.0f;
    cam.far_plane = 500.0f;
    cam.limit = 499.0f;
    cam.second_angle = 0.48871717f;
    cam.zoom = 1.0f;
    cam.biased_near = 1.005f;
    cam.biased_far = 500.015f;
    const D3DPRESENT_PARAMETERS& present = g_device_settings.present;
    cam.viewport = {0, 0, present.BackBufferWidth, present.BackBufferHeight, 0.0f, 1.0f};
    // renderer_update_camera multiplies by viewport_matrix, so it must be rebuilt whenever the
    // viewport changes.
    renderer_update_viewport_transform();
}

void renderer_set_camera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
{
    CameraState& cam = g_camera_state;
    cam.eye = eye;
    cam.target = target;
    D3DXMatrixTranslation(&cam.eye_translation, eye.x, eye.y, eye.z);
    cam.direction = eye - target;
    cam.distance = D3DXVec3Length(&cam.direction);
    // When the eye equals the target, the direction stays the zero vector instead of being divided
    // by zero.
    if (cam.distance != 0.0f) cam.direction /= cam.distance;
    cam.up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    cam.up_copy = cam.up;
}

void renderer_update_camera()
{
    CameraState& cam = g_camera_state;
    D3DXMatrixLookAtLH(&cam.view, &cam.eye, &cam.target, &cam.up);
    D3DXMatrixTranspose(&cam.view_t, &cam.view);
    D3DXVec3Transform(&cam.eye_in_view, &cam.eye, &cam.view);
    D3DXMatrixInverse(&cam.view_inverse, nullptr, &cam.view);
    update_heading(cam);
    update_billboard(cam);
    update_projection(cam, cam.near_plane, cam.far_plane, cam.proj, cam.proj_t, cam.view_proj,
                      cam.view_proj_t);
    // After the divide by w, this maps a world point to pixel x and y and viewport depth;
    // renderer_point_in_depth_range reads it.
    D3DXMatrixMultiply(&cam.screen, &cam.view_proj, &cam.viewport_matrix);
    // The planes come from the unbiased view_proj; the biased set below goes into separate members
    // and does not feed them.
    renderer_update_frustum();
    update_projection(cam, cam.biased_near, cam.biased_far, cam.biased_proj, cam.biased_proj_t,
                      cam.biased_view_proj, cam.biased_view_proj_t);
}

void renderer_update_viewport_transform()
{
    const D3DVIEWPORT8& vp = g_camera_state.viewport;
    float half_w = static_cast<float>(vp.Width) / 2.0f, half_h = static_cast<float>(vp.Height) / 2.0f;
    // With a width of 640, half_w is 320, so clip x of -1 maps to X and +1 to X + 640; y is
    // negated so clip y of +1 lands on the top row Y, and z maps 0..1 onto MinZ..MaxZ.
    g_camera_state.viewport_matrix =
        D3DXMATRIX(half_w, 0.0f, 0.0f, 0.0f,            //
                   0.0f, -half_h, 0.0f, 0.0f,           //
                   0.0f, 0.0f, vp.MaxZ - vp.MinZ, 0.0f, //
                   static_cast<float>(vp.X) + half_w, static_cast<float>(vp.Y) + half_h, vp.MinZ, 1.0f);
}

void renderer_update_frustum()
{
    const D3DXMATRIX& m = g_camera_state.view_proj;
    D3DXVECTOR4 c1 = column(m, 0), c2 = column(m, 1), c3 = column(m, 2), c4 = column(m, 3);
    D3DXPLANE* planes = g_camera_state.frustum;
    // Planes 0 to 3 keep -w <= x, y <= w and plane 4 keeps z <= w, each with the inside on its
    // positive side.
    planes[0] = normalized_plane(c4, c1, -1.0f);
    planes[1] = normalized_plane(c4, c1, 1.0f);
    planes[2] = normalized_plane(c4, c2, 1.0f);
    planes[3] = normalized_plane(c4, c2, -1.0f);
    planes[4] = normalized_plane(c4, c3, -1.0f);
    planes[5] = normalized_plane(c4, c3, 1.0f);
}

bool renderer_point_in_depth_range(const D3DXVECTOR3& point)
{
    const CameraState& cam = g_camera_state;
    float w = dot4(point, column(cam.screen, 3));
    // A w of zero or less is a point on or behind the eye's plane; returning here also avoids
    // dividing by zero.
    if (w <= 0.0f) return false;
    float z = dot4(point, column(cam.screen, 2)) / w;
    return cam.viewport.MinZ <= z && z <= cam.viewport.MaxZ;
}

bool gfx_sphere_in_view(const D3DXVECTOR3& centre, float radius)
{
    for (const D3DXPLANE& plane : g_camera_state.frustum)
        if (D3DXPlaneDotCoord(&plane, &centre) + radius <= 0.0f) return false;
    return true;
}

void vec3_turn_toward(const Vec3& target, const Vec3& origin, Vec3& out, const Vec3& direction,
                      float max_angle)
{
    Vec3 axis;
    float angle;
    if (!turn_axis_angle(target, origin, direction, axis, angle)) {
        // The parallel, opposite and zero cases all return the direction unchanged apart from
        // normalising.
        vec3_normalize(out, direction);
        return;
    }
    D3DXMATRIX rotation;
    axis_rotation(rotation, axis, std::min(angle, max_angle));
    vec3_normalize(out, row_times(direction, rotation));
}

void vec3_rotation_to_matrix(const Vec3& target, const Vec3& origin, D3DXMATRIX& out, const Vec3& direction)
{
    Vec3 axis;
    float angle;
    if (turn_axis_angle(target, origin, direction, axis, angle)) {
        axis_rotation(out, axis, angle);
        return;
    }
    // Parallel, or a zero vector: only a direction exactly away from the target needs turning,
    // half a turn about an axis across it (up, for a level direction).
    const Vec3 d{target.x - origin.x, target.y - origin.y, target.z - origin.z};
    if (dot(d, direction) >= 0.0f) {
        D3DXMatrixIdentity(&out);
        return;
    }
    // direction x (up x direction) is perpendicular to the direction in the plane it shares with
    // up: direction (1, 0, 0) gives (0, 1, 0). A vertical direction gives zero length, hence the
    // x-axis fallback.
    if (vec3_normalize(axis, cross(direction, cross({0.0f, 1.0f, 0.0f}, direction))) == 0.0f)
        axis = {1.0f, 0.0f, 0.0f};
    axis_rotation(out, axis, PI);
}

void math_matrix_rotation_y(D3DXMATRIX& out, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    // For row vectors, (1, 0, 0) maps to (c, 0, s), the first row.
    out = D3DXMATRIX(c, 0.0f, s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void vec3_normalize_xz(const Vec3& in, Vec3& out)
{
    float squared = in.x * in.x + in.z * in.z;
    // Only an exact zero is caught; any nonzero length, however small, is divided by.
    if (squared == 0.0f) {
        out = {0.0f, 0.0f, 0.0f};
        return;
    }
    float length = math_sqrt_fast(squared);
    out = {in.x / length, 0.0f, in.z / length};
}

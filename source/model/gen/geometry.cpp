/*
 * Vector helpers and the line tests built on them. The polygon test finds where the line meets the
 * polygon's plane, drops one axis, and checks that point against triangles fanned out from corner
 * 0, so the corners must run in order around a convex outline.
 */
#include "gen/geometry.h"

#include <cmath>

namespace {

constexpr float kNearZero = 1e-4f;

float dot(const coord3& a, const coord3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

coord3 minus(const coord3& a, const coord3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

float component(const coord3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

} // namespace

float vector_length(const coord3* v) { return std::sqrt(dot(*v, *v)); }

float coord_distance(const coord3* a, const coord3* b) {
    coord3 d = minus(*a, *b);
    return vector_length(&d);
}

float vector_normalize(coord3* v) {
    float length = vector_length(v);
    // A vector this short is left as it is, which avoids dividing by nearly zero; the returned
    // length lets the caller notice.
    if (std::fabs(length) > kNearZero) {
        v->x /= length;
        v->y /= length;
        v->z /= length;
    }
    return length;
}

coord3* vector_cross(coord3* out, const coord3* a, const coord3* b) {
    *out = {a->y * b->z - b->y * a->z, a->z * b->x - b->z * a->x, a->x * b->y - b->x * a->y};
    return out;
}

// Gives the perpendicular offset from the line to the point, for a direction of unit length: with
// the x axis as line, (3, 4, 0) gives (0, 4, 0).
coord3* pt_to_line(coord3* out, const coord3* line_point, const coord3* point, const coord3* direction) {
    coord3 d = minus(*point, *line_point);
    float along = dot(d, *direction);
    *out = {d.x - direction->x * along, d.y - direction->y * along, d.z - direction->z * along};
    return out;
}

boolean ray_intersect_plane(coord3* hit, const coord3* p0, const coord3* p1, const coord3* plane_point,
                            const coord3* normal) {
    coord3 d = minus(*p1, *p0);
    // Both ends are taken into locals before hit is written, so hit may be p0 or p1. It must not
    // be plane_point or normal, which are read afterwards. A parallel line leaves the direction d
    // in hit.
    coord3 start = *p0;
    *hit = d;
    float g = dot(d, *normal);
    if (std::fabs(g) <= kNearZero) return 0;
    // t is not limited to 0..1, so the line runs on past both points: from z = 10 to z = 8 against
    // the plane z = 0, g is -2 and t is 5.
    float t = (dot(*plane_point, *normal) - dot(start, *normal)) / g;
    *hit = {start.x + d.x * t, start.y + d.y * t, start.z + d.z * t};
    return 1;
}

boolean geo_ray_polygon_intersect_f(const coord3* p0, const coord3* p1, const coord3* polygon, const coord3* normal,
                                    int32_t count, coord3* hit) {
    if (count < 1) return 0;
    if (!ray_intersect_plane(hit, p0, p1, &polygon[0], normal)) return 0;

    // Work in the coordinate plane the polygon's normal is most nearly perpendicular to.
    int dominant = 0;
    float largest = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        float c = component(*normal, axis);
        if (c * c > largest) {
            largest = c * c;
            dominant = axis;
        }
    }
    // Dropping the normal's largest axis keeps the flattened polygon from collapsing into a line.
    const int u = dominant == 0 ? 1 : 0;
    const int v = dominant == 2 ? 1 : 2;

    const coord3& origin = polygon[0];
    const float du = component(*hit, u) - component(origin, u);
    const float dv = component(*hit, v) - component(origin, v);
    // The fan of triangles (0, k - 1, k): solve hit - origin = alpha a + beta b in (u, v).
    for (int32_t k = 2; k < count; ++k) {
        const float au = component(polygon[k - 1], u) - component(origin, u);
        const float av = component(polygon[k - 1], v) - component(origin, v);
        const float bu = component(polygon[k], u) - component(origin, u);
        const float bv = component(polygon[k], v) - component(origin, v);
        // Stays negative when beta is out of range, so the final test rejects the triangle.
        float alpha = -1.0f;
        float beta;
        // au is a divisor below, so an edge with no extent along u is solved in the other order.
        // With a = (4, 0), b = (0, 4) and the point (1, 1), beta and alpha are both 0.25: inside.
        if (au != 0.0f) {
            beta = (dv * au - du * av) / (bv * au - bu * av);
            if (beta >= 0.0f && beta <= 1.0f) alpha = (du - beta * bu) / au;
        } else {
            beta = du / bu;
            if (beta >= 0.0f && beta <= 1.0f) alpha = (dv - beta * bv) / av;
        }
        if (alpha >= 0.0f && alpha + beta <= 1.0f) return 1;
    }
    // A miss here still leaves the point on the plane in hit, so only the result tells whether it
    // lies in the polygon.
    return 0;
}

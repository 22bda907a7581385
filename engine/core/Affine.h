// 2 x 3 affine matrices {a, b, c, d, tx, ty} as the node tree uses them:
// parent = (a*x + c*y + tx, b*x + d*y + ty).
#pragma once

#include <algorithm>

namespace engine::affine {

// out = p * l (l applied first); out may alias either input.
inline void multiply(const float p[6], const float l[6], float out[6]) {
    float r[6];
    r[0] = p[0] * l[0] + p[2] * l[1];
    r[1] = p[1] * l[0] + p[3] * l[1];
    r[2] = p[0] * l[2] + p[2] * l[3];
    r[3] = p[1] * l[2] + p[3] * l[3];
    r[4] = p[0] * l[4] + p[2] * l[5] + p[4];
    r[5] = p[1] * l[4] + p[3] * l[5] + p[5];
    std::copy(r, r + 6, out);
}

}  // namespace engine::affine

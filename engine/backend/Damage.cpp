// Frame-to-frame comparison of draw lists: items matched by the node that drew them.
#include "engine/backend/Damage.h"

#include <algorithm>
#include <unordered_map>

namespace engine {
namespace {

long long area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Grows each rectangle until it cuts no item that must be drawn whole; true when any grew.
bool growOverWholeItems(std::vector<SDL_Rect>& rects, const DrawList& items,
                        const SDL_Rect& frame) {
    bool grew = false;
    for (SDL_Rect& r : rects) {
        for (bool again = true; again;) {
            again = false;
            for (const DrawItem& item : items) {
                if (!item.cutUnsafe || !SDL_HasIntersection(&r, &item.bounds) ||
                    contains(r, item.bounds))
                    continue;
                SDL_Rect u = unite(r, item.bounds);
                SDL_IntersectRect(&u, &frame, &r);
                again = grew = true;
            }
        }
    }
    return grew;
}

// Worth drawing as one: they overlap, or their union wastes little.
bool worthUniting(const SDL_Rect& a, const SDL_Rect& b) {
    return SDL_HasIntersection(&a, &b) || area(unite(a, b)) <= area(a) + area(b) + 1024;
}

// Unites each rectangle with the first earlier one worth uniting with, until none is left; true
// when any were united.
bool absorb(std::vector<SDL_Rect>& rects) {
    bool united = false;
    for (bool again = true; again;) {
        again = false;
        std::vector<SDL_Rect> kept;
        kept.reserve(rects.size());
        for (const SDL_Rect& r : rects) {
            auto into = std::find_if(kept.begin(), kept.end(),
                                     [&](const SDL_Rect& k) { return worthUniting(k, r); });
            if (into == kept.end()) {
                kept.push_back(r);
            } else {
                *into = unite(*into, r);
                again = united = true;
            }
        }
        rects.swap(kept);
    }
    return united;
}

// Many scattered rectangles: one per cell of a 4 x 4 grid over the frame (by their centres).
void gather(std::vector<SDL_Rect>& rects, const SDL_Rect& frame) {
    constexpr int kCells = 4;
    SDL_Rect cells[kCells * kCells];
    bool used[kCells * kCells] = {};
    for (const SDL_Rect& r : rects) {
        const int cx = std::clamp((r.x + r.w / 2) * kCells / std::max(frame.w, 1), 0, kCells - 1);
        const int cy = std::clamp((r.y + r.h / 2) * kCells / std::max(frame.h, 1), 0, kCells - 1);
        const int c = cy * kCells + cx;
        cells[c] = used[c] ? unite(cells[c], r) : r;
        used[c] = true;
    }
    rects.clear();
    for (int c = 0; c < kCells * kCells; ++c)
        if (used[c]) rects.push_back(cells[c]);
}

// Unites rectangles worth uniting, then the pairs whose union wastes least until few enough are
// left. True when any were united.
bool merge(std::vector<SDL_Rect>& rects, const SDL_Rect& frame) {
    bool united = absorb(rects);
    if (rects.size() > 4 * Damage::kMaxRects) {
        gather(rects, frame);
        absorb(rects);
        united = true;
    }
    while (rects.size() > Damage::kMaxRects) {
        size_t bi = 0, bj = 1;
        long long best = -1;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const long long waste =
                    area(unite(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                if (best < 0 || waste < best) best = waste, bi = i, bj = j;
            }
        }
        rects[bi] = unite(rects[bi], rects[bj]);
        rects.erase(rects.begin() + long(bj));
        united = true;
    }
    return united;
}

}  // namespace

void Damage::settle(std::vector<SDL_Rect>& rects, const DrawList& items, int width, int height) {
    const SDL_Rect frame{0, 0, width, height};
    std::vector<SDL_Rect> inside;
    for (const SDL_Rect& r : rects) {
        SDL_Rect c;
        if (SDL_IntersectRect(&r, &frame, &c)) inside.push_back(c);
    }
    rects.swap(inside);
    merge(rects, frame);
    while (growOverWholeItems(rects, items, frame) && merge(rects, frame)) {
    }
}

Damage::Changes Damage::between(const DrawList& before, DrawList& after, uint64_t frame, int width,
                                int height) {
    Changes changes;
    std::vector<SDL_Rect>& rects = changes.rects;
    auto changed = [&](DrawItem& now, const DrawItem* old) {
        now.since = frame;
        if (old) rects.push_back(old->bounds);
        rects.push_back(now.bounds);
    };
    // Most frames keep the same items in the same order: compare those pairwise, and match only
    // what follows the first difference of order by node.
    size_t same = 0;
    bool leading = true;
    for (; same < before.size() && same < after.size() && before[same].node == after[same].node;
         ++same) {
        if (after[same].looksLike(before[same])) {
            after[same].since = before[same].since;
            if (leading) ++changes.unchangedLead;
        } else {
            changed(after[same], &before[same]);
            leading = false;
        }
    }
    std::unordered_map<const void*, size_t> index;
    index.reserve(before.size() - same);
    for (size_t i = same; i < before.size(); ++i) index.emplace(before[i].node, i);
    std::vector<bool> matched(before.size(), false);
    size_t latest = 0;  // the furthest earlier position of an item kept so far
    bool anyKept = false;
    for (size_t n = same; n < after.size(); ++n) {
        DrawItem& item = after[n];
        auto found = index.find(item.node);
        if (found == index.end()) {
            changed(item, nullptr);
            continue;
        }
        const size_t at = found->second;
        const DrawItem& old = before[at];
        matched[at] = true;
        if (!item.looksLike(old)) {
            changed(item, &old);
        } else if (anyKept && at < latest) {
            changed(item, nullptr);  // now drawn after an item it was drawn before
        } else {
            item.since = old.since;
        }
        latest = anyKept ? std::max(latest, at) : at;
        anyKept = true;
    }
    for (size_t i = same; i < before.size(); ++i) {
        if (!matched[i]) rects.push_back(before[i].bounds);
    }
    settle(rects, after, width, height);
    return changes;
}

}  // namespace engine

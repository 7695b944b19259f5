#include "dashboard/dashboard/scene/scene.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "dashboard/dashboard/scene/live_channel.hpp"

namespace velmar::dashboard {
namespace {

// A raster's place in a scene plus its identity: two scenes share a raster when all match.
struct SlotIdentity {
    RasterSlot kind;
    std::uint8_t key;
    std::uint64_t id;
    const void* payload;
    bool operator==(const SlotIdentity&) const = default;
};
struct SlotIdentityHash {
    std::size_t operator()(const SlotIdentity& s) const {
        std::size_t h = std::hash<const void*>{}(s.payload);
        h ^= std::hash<std::uint64_t>{}(s.id) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h ^ (static_cast<std::size_t>(s.kind) << 8 | s.key);
    }
};

SlotIdentity identity_of(const SceneRaster& r) { return {r.kind, r.key, r.id, r.raster.identity()}; }

bool differs(float a, float b) { return !(a == b); }

bool blend_differs(const Blend& blend, double t0, double t1) {
    return differs(blend_linear(blend, t0), blend_linear(blend, t1));
}

bool pose_differs(const Pose& a, const Pose& b) {
    return differs(a.rotation.x, b.rotation.x) || differs(a.rotation.y, b.rotation.y) ||
           differs(a.rotation.z, b.rotation.z) || differs(a.rotation.w, b.rotation.w) ||
           differs(a.position.x, b.position.x) || differs(a.position.y, b.position.y) ||
           differs(a.position.z, b.position.z);
}

// The list and optional rules of the part equality, for parts that have their own.
template <class Part>
bool parts_eq(const std::vector<Part>& a, const std::vector<Part>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); ++at)
        if (!scene_part_eq(a[at], b[at])) return false;
    return true;
}
template <class Part>
bool parts_eq(const std::optional<Part>& a, const std::optional<Part>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || scene_part_eq(*a, *b);
}

const Blend* flight_blend(const Scene& scene) {
    if (!scene.deck || !scene.deck->flight) return nullptr;
    return &scene.deck->flight->blend;
}

}  // namespace

namespace {

// Visits the rasters of chunk `c` of the panels in slot order; empty handles are skipped.
template <class Visit>
void for_each_panel_raster(const ScenePanels& panels, std::size_t c, Visit&& visit) {
    const ScenePanels::Chunk& chunk = panels.chunk(c);
    const std::size_t count = panels.chunk_size(c);
    for (std::size_t slot = 0; slot < count; ++slot) {
        const ScenePanel& panel = chunk.items[slot];
        if (panel.content_raster) visit(RasterSlot::kContent, 0, panel.id, panel.content_raster);
        if (panel.preview_raster) visit(RasterSlot::kPreview, 0, panel.id, panel.preview_raster);
        if (panel.band_rasters) {
            const std::array<RasterHandle, 3>& band = *panel.band_rasters;
            if (band[0]) visit(RasterSlot::kBand0, 0, panel.id, band[0]);
            if (band[1]) visit(RasterSlot::kBand1, 0, panel.id, band[1]);
            if (band[2]) visit(RasterSlot::kBand2, 0, panel.id, band[2]);
        }
    }
}

// Visits every raster of the scene but the panels' in slot order; empty handles are skipped.
template <class Visit>
void for_each_other_raster(const Scene& scene, Visit&& visit) {
    const auto add = [&](RasterSlot kind, std::uint8_t key, std::uint64_t id, const RasterHandle& raster) {
        if (raster) visit(kind, key, id, raster);
    };
    if (scene.kind == SceneKind::kSurface) {
        add(RasterSlot::kSurface, 0, 0, scene.surface.surface);
        return;
    }
    if (scene.ghost) add(RasterSlot::kGhost, 0, 0, scene.ghost->raster);
    add(RasterSlot::kBackdrop, 0, 0, scene.backdrop_raster);
    for (const LayerRaster& layer : scene.label_rasters) add(RasterSlot::kLayer, layer.key, 0, layer.raster);
    for (const ItemRaster& item : scene.item_rasters) add(RasterSlot::kItem, 0, item.dashboard_id, item.raster);
    if (scene.deck) {
        for (const DeckCard& card : scene.deck->cards) add(RasterSlot::kDeckCard, 0, card.card_id, card.raster);
    }
    add(RasterSlot::kOverlay, 0, 0, scene.overlay_raster);
    // A flat scene's page: each repaint is a new raster, so the page alone changes the signature.
    if (scene.kind == SceneKind::kFlat) add(RasterSlot::kSurface, 0, 0, scene.surface.surface);
}

// Whether the scene lists its panels' rasters: a surface scene lists only its surface.
bool lists_panels(const Scene& scene) { return scene.kind != SceneKind::kSurface; }

std::shared_ptr<const PanelChunkSignature> sign_chunk(const ScenePanels& panels, std::size_t c) {
    auto sig = std::make_shared<PanelChunkSignature>();
    sig->serial = panels.chunk_serial(c);
    const ScenePanels::Chunk& chunk = panels.chunk(c);
    const std::size_t count = panels.chunk_size(c);
    sig->records.reserve(count);
    for (std::size_t slot = 0; slot < count; ++slot) {
        const ScenePanel& p = chunk.items[slot];
        sig->records.push_back(PanelSignature{.label_width = p.label_width, .closing = p.closing, .id = p.id,
                                              .presence = p.presence, .pill_a = p.pill_a, .pill_b = p.pill_b,
                                              .extent = p.extent, .plain = p.plain, .look = p.look});
    }
    sig->rasters.reserve(count * 2);
    for_each_panel_raster(panels, c, [&](RasterSlot kind, std::uint8_t key, std::uint64_t id, const RasterHandle& raster) {
        sig->rasters.push_back(RasterKey{kind, key, id, raster.identity(), raster.buffer_identity()});
    });
    sig->self_equal = scene_records_eq(sig->records, sig->records);
    return sig;
}

using ChunkSignatures = std::vector<std::shared_ptr<const PanelChunkSignature>>;

// The panels' records of two signatures, chunk by chunk: chunks of one serial are equal unless
// they hold a NaN.
bool panel_records_eq(const SceneSignature& a, const SceneSignature& b) {
    if (a.panel_count != b.panel_count || a.panel_chunks.size() != b.panel_chunks.size()) return false;
    for (std::size_t c = 0; c < a.panel_chunks.size(); ++c) {
        const PanelChunkSignature& x = *a.panel_chunks[c];
        const PanelChunkSignature& y = *b.panel_chunks[c];
        if (x.serial == y.serial) {
            if (!x.self_equal) return false;
            continue;
        }
        if (!scene_records_eq(x.records, y.records)) return false;
    }
    return true;
}

// The panels' raster keys of two signatures as one list each, element by element; where both
// lists reach the start of chunks of one serial at once, those chunks' keys are skipped whole.
bool panel_rasters_eq(const ChunkSignatures& a, const ChunkSignatures& b) {
    std::size_t total_a = 0, total_b = 0;
    for (const auto& chunk : a) total_a += chunk->rasters.size();
    for (const auto& chunk : b) total_b += chunk->rasters.size();
    if (total_a != total_b) return false;
    std::size_t ca = 0, cb = 0, oa = 0, ob = 0;
    while (true) {
        while (ca < a.size() && oa == a[ca]->rasters.size()) ++ca, oa = 0;
        while (cb < b.size() && ob == b[cb]->rasters.size()) ++cb, ob = 0;
        if (ca == a.size() || cb == b.size()) return ca == a.size() && cb == b.size();
        if (oa == 0 && ob == 0 && a[ca]->serial == b[cb]->serial) {
            oa = a[ca]->rasters.size();
            ob = b[cb]->rasters.size();
            continue;
        }
        if (!(a[ca]->rasters[oa] == b[cb]->rasters[ob])) return false;
        ++oa, ++ob;
    }
}

}  // namespace

SceneSignature scene_signature(const Scene& scene) {
    SceneSignature sig;
    scene_signature_into(scene, sig);
    return sig;
}

void scene_signature_into(const Scene& scene, SceneSignature& sig, const SceneSignature* known) {
    // Every list is emptied and filled again in place, so a signature kept from frame to frame
    // allocates only when the scene grows; a panel chunk signed before is taken as it was.
    sig.kind = scene.kind;
    sig.rasters.clear();
    sig.items.clear();
    sig.bounds.clear();
    sig.rounded_rects.clear();
    sig.surface_first = {};
    sig.surface_second = {};
    sig.surface_value = {};
    sig.flat_panel_id = 0;
    sig.motion = {};
    sig.layer_image = {};
    sig.deck.reset();
    sig.ghost.reset();
    sig.look = {};
    if (lists_panels(scene)) {
        const ScenePanels& panels = scene.panels;
        sig.panel_count = panels.size();
        sig.panel_chunks.resize(panels.chunk_count());
        for (std::size_t c = 0; c < panels.chunk_count(); ++c) {
            const std::uint64_t serial = panels.chunk_serial(c);
            std::shared_ptr<const PanelChunkSignature>& entry = sig.panel_chunks[c];
            if (entry && entry->serial == serial) continue;
            if (known && c < known->panel_chunks.size() && known->panel_chunks[c]->serial == serial) {
                entry = known->panel_chunks[c];
                continue;
            }
            entry = sign_chunk(panels, c);
        }
    } else {
        sig.panel_count = 0;
        sig.panel_chunks.clear();
    }
    for_each_other_raster(scene, [&](RasterSlot kind, std::uint8_t key, std::uint64_t id, const RasterHandle& raster) {
        sig.rasters.push_back(RasterKey{kind, key, id, raster.identity(), raster.buffer_identity()});
    });
    if (scene.kind == SceneKind::kSurface) {
        sig.surface_first = scene.surface.first;
        sig.surface_second = scene.surface.second;
        sig.surface_value = scene.surface.value;
        return;
    }
    sig.flat_panel_id = scene.kind == SceneKind::kFlat ? scene.flat_panel_id : 0;
    sig.motion = scene.motion;
    sig.bounds = scene.bounds;
    sig.rounded_rects = scene.rounded_rects;
    sig.layer_image = scene.layer_image;
    sig.items.reserve(scene.item_rasters.size());
    for (const ItemRaster& item : scene.item_rasters) {
        sig.items.push_back(ItemSignature{item.dashboard_id, item.width, item.height, item.job});
    }
    if (scene.deck) {
        DeckSignature deck{.flight = scene.deck->flight, .card_radius = scene.deck->card_radius};
        for (const DeckCard& card : scene.deck->cards) deck.cards.push_back(DeckCardSignature{card.values, card.card_id});
        sig.deck = std::move(deck);
    }
    if (scene.ghost) {
        const Ghost& g = *scene.ghost;
        sig.ghost = GhostSignature{g.id, g.generation, g.blend, g.flags, g.width, g.value};
    }
    sig.look = scene.look;
}

bool scene_records_eq(std::span<const PanelSignature> a, std::span<const PanelSignature> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PanelSignature& x, const PanelSignature& y) {
        return x.label_width == y.label_width && x.closing == y.closing && x.id == y.id && x.presence == y.presence &&
               x.pill_a == y.pill_a && x.pill_b == y.pill_b && x.extent == y.extent && x.plain == y.plain &&
               x.look == y.look;
    });
}

bool scene_items_eq(std::span<const RasterKey> a, std::span<const RasterKey> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool scene_flags_eq(std::span<const ItemSignature> a, std::span<const ItemSignature> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ItemSignature& x, const ItemSignature& y) {
        return x.dashboard_id == y.dashboard_id && x.width == y.width && x.height == y.height && x.job == y.job;
    });
}

bool scene_bounds_eq(std::span<const PaneBounds> a, std::span<const PaneBounds> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool scene_kind_eq(std::span<const FlightEntry> a, std::span<const FlightEntry> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool scene_part_eq(const DeckCardSignature& a, const DeckCardSignature& b) {
    return a.values == b.values && a.card_id == b.card_id;
}

namespace {

bool flights_eq(const std::optional<Flight>& a, const std::optional<Flight>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (scene_kind_eq(a->entries, b->entries) && a->blend == b->blend && a->target == b->target &&
                  a->span == b->span && a->fade == b->fade);
}

}  // namespace

bool scene_part_eq(const DeckSignature& a, const DeckSignature& b) {
    return parts_eq(a.cards, b.cards) && flights_eq(a.flight, b.flight) && a.card_radius == b.card_radius;
}

bool scene_part_eq(const GhostSignature& a, const GhostSignature& b) {
    return a.id == b.id && a.generation == b.generation && a.blend == b.blend && a.flags == b.flags &&
           a.width == b.width && a.value == b.value;
}

bool scene_part_eq(const SceneSignature& a, const SceneSignature& b) {
    return a.kind == b.kind && a.flat_panel_id == b.flat_panel_id && a.surface_first == b.surface_first &&
           a.surface_second == b.surface_second && a.surface_value == b.surface_value && a.motion == b.motion &&
           panel_records_eq(a, b) && scene_bounds_eq(a.bounds, b.bounds) &&
           scene_bounds_eq(a.rounded_rects, b.rounded_rects) && a.layer_image == b.layer_image &&
           scene_flags_eq(a.items, b.items) && parts_eq(a.deck, b.deck) && parts_eq(a.ghost, b.ghost) &&
           a.look == b.look && panel_rasters_eq(a.panel_chunks, b.panel_chunks) && scene_items_eq(a.rasters, b.rasters);
}

bool SceneChangeTest::should_publish(const Scene& scene, bool forced) {
    scene_signature_into(scene, next_, last_ ? &*last_ : nullptr);
    if (last_ && scene_part_eq(*last_, next_) && !forced) return false;
    if (!last_) last_.emplace();
    std::swap(*last_, next_);  // the old signature's lists are the next frame's to fill
    return true;
}

ReleasedRasters scene_release_rasters(Scene outgoing, const Scene* incoming) {
    // A chunk of panels the incoming scene holds as well carries every raster in it on, so it is
    // passed over whole; only the chunks that changed and the scene's other rasters are walked.
    const bool outgoing_panels = lists_panels(outgoing);
    const bool incoming_panels = incoming != nullptr && lists_panels(*incoming);
    const std::size_t outgoing_chunks = outgoing_panels ? outgoing.panels.chunk_count() : 0;
    const std::size_t incoming_chunks = incoming_panels ? incoming->panels.chunk_count() : 0;
    std::vector<std::uint8_t> carried_chunk(outgoing_chunks, 0), shared_chunk(incoming_chunks, 0);
    bool any_shared = false;
    if (incoming_panels) {
        std::unordered_map<const void*, std::size_t> incoming_at;  // made at the first chunk out of place
        for (std::size_t c = 0; c < outgoing_chunks; ++c) {
            if (outgoing.panels.shares_chunk(incoming->panels, c)) {
                carried_chunk[c] = shared_chunk[c] = 1;
                any_shared = true;
                continue;
            }
            if (incoming_at.empty())
                for (std::size_t at = 0; at < incoming_chunks; ++at) incoming_at.emplace(incoming->panels.chunk_identity(at), at);
            if (const auto found = incoming_at.find(outgoing.panels.chunk_identity(c)); found != incoming_at.end()) {
                carried_chunk[c] = shared_chunk[found->second] = 1;
                any_shared = true;
            }
        }
    }

    // For the rest, the incoming scene lists most of the outgoing one's rasters in the same order,
    // a few more or fewer between them (a panel's pill recorded, a cut landed): each outgoing
    // raster is looked for from where the last one was found, a few places on. One not found
    // there either left both scenes, and giving it up tells (it was the last reference), or it is
    // still held: only then a set of every incoming slot says whether the incoming scene is what
    // holds it.
    std::vector<SlotIdentity> incoming_slots;
    const auto add_incoming = [&](RasterSlot kind, std::uint8_t key, std::uint64_t id, const RasterHandle& raster) {
        incoming_slots.push_back(SlotIdentity{kind, key, id, raster.identity()});
    };
    if (incoming != nullptr) {
        incoming_slots.reserve(incoming->label_rasters.size() + 8);
        for (std::size_t c = 0; c < incoming_chunks; ++c)
            if (!shared_chunk[c]) for_each_panel_raster(incoming->panels, c, add_incoming);
        for_each_other_raster(*incoming, add_incoming);
    }
    std::vector<SceneRaster> handles;
    const auto add_outgoing = [&](RasterSlot kind, std::uint8_t key, std::uint64_t id, const RasterHandle& raster) {
        handles.push_back(SceneRaster{kind, key, id, raster});
    };
    for (std::size_t c = 0; c < outgoing_chunks; ++c)
        if (!carried_chunk[c]) for_each_panel_raster(outgoing.panels, c, add_outgoing);
    for_each_other_raster(outgoing, add_outgoing);
    { const Scene dropped = std::move(outgoing); }  // only the references in `handles` remain

    constexpr std::size_t kLookAhead = 8;
    std::size_t cursor = 0;
    std::optional<std::unordered_set<SlotIdentity, SlotIdentityHash>> incoming_set, shared_set;
    // Whether the incoming scene holds the slot: its walked rasters first, then (for a panel's
    // raster, made only once asked) the chunks it shares, whose slots the outgoing scene held too.
    const auto incoming_holds = [&](const SlotIdentity& slot) {
        if (!incoming_set) incoming_set.emplace(incoming_slots.begin(), incoming_slots.end());
        if (incoming_set->contains(slot)) return true;
        if (slot.kind > RasterSlot::kBand2 || !any_shared) return false;
        if (!shared_set) {
            shared_set.emplace();
            for (std::size_t c = 0; c < incoming_chunks; ++c) {
                if (!shared_chunk[c]) continue;
                for_each_panel_raster(incoming->panels, c, [&](RasterSlot kind, std::uint8_t key, std::uint64_t id, const RasterHandle& raster) {
                    shared_set->insert(SlotIdentity{kind, key, id, raster.identity()});
                });
            }
        }
        return shared_set->contains(slot);
    };
    ReleasedRasters result;
    for (SceneRaster& r : handles) {
        const SlotIdentity slot = identity_of(r);
        bool carried = false;
        for (std::size_t at = cursor; at < std::min(cursor + kLookAhead, incoming_slots.size()); ++at) {
            if (incoming_slots[at] == slot) {
                carried = true;
                cursor = at + 1;
                break;
            }
        }
        if (carried) {
            r.raster = RasterHandle{};  // lives on in the incoming scene
            continue;
        }
        RasterHandle::Taken taken = std::move(r.raster).take_if_sole();
        if (taken.content) {
            result.released.push_back(std::move(taken.content));
            continue;
        }
        if (!taken.was_alias && incoming != nullptr && incoming_holds(slot)) continue;  // held there elsewhere
        ++result.kept;
    }
    return result;
}

namespace {

std::optional<std::string_view> live_channel(const Scene& scene, double t, bool with_veil) {
    const ScenePanels& panels = scene.panels;
    return motion_live_channel(
        scene.motion, scene.look.frozen(), panels.size(),
        [&panels](std::size_t index) -> const Blend& { return panels[index].presence; },
        [&panels](std::size_t index) { return std::pair<const Approach&, const Approach&>{panels[index].pill_a, panels[index].pill_b}; },
        scene.ghost ? &scene.ghost->blend : nullptr, flight_blend(scene), t, with_veil);
}

}  // namespace

std::optional<std::string_view> scene_live_channel(const Scene& scene, double t) { return live_channel(scene, t, true); }
std::optional<std::string_view> scene_drawn_channel(const Scene& scene, double t) { return live_channel(scene, t, false); }

bool scene_moved_between(const Scene& scene, double t0, double t1) {
    const SceneMotion& m = scene.motion;
    const CameraRig a = camera_rig_at(m, t0), b = camera_rig_at(m, t1);
    if (differs(a.distance, b.distance) || differs(a.yaw, b.yaw) || differs(a.pitch, b.pitch)) return true;
    if (blend_differs(m.curve, t0, t1)) return true;
    for (std::size_t index = 0; index < scene.panels.size(); ++index) {
        const ScenePanel& panel = scene.panels[index];
        if (index < m.poses.size() && pose_differs(panel_pose_at(m, index, t0), panel_pose_at(m, index, t1))) return true;
        if (blend_differs(panel.presence, t0, t1)) return true;
        if (differs(approach_value(panel.pill_a, t0), approach_value(panel.pill_a, t1))) return true;
        if (differs(approach_value(panel.pill_b, t0), approach_value(panel.pill_b, t1))) return true;
    }
    if (m.sel.present() && blend_differs(m.sel.blend, t0, t1)) return true;
    if (m.flip.present() && blend_differs(m.flip.blend, t0, t1)) return true;
    // The fade-in's veil is in the stage's own layer, painted at the frame's time: the same
    // scene drawn later shows the same veil. (It stays a live channel: the stage frames it.)
    if (scene.ghost && scene.ghost->blend.present() && blend_differs(scene.ghost->blend, t0, t1)) return true;
    if (const Blend* flight = flight_blend(scene); flight != nullptr && blend_differs(*flight, t0, t1)) return true;
    return false;
}

}  // namespace velmar::dashboard

#pragma once
// Short builders of dock trees for the docking tests.
#include <utility>

#include "ui/docking/tree.hpp"

namespace velmar::docking::testing_nodes {

inline DockNode leaf(PanelId id) { return DockNode::leaf(id); }
inline DockNode split(Axis axis, float fraction, DockNode a, DockNode b) {
    return DockNode::split(axis, fraction, std::move(a), std::move(b));
}

}  // namespace velmar::docking::testing_nodes

// NodeBlock: a scene's key-frame nodes and their track keys, the nodes in one array and the keys
// in one buffer, both sized by the reader's counting pass. A file of many animated nodes is read
// without an allocation per node or per track, and the keys of a node lie side by side.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

#include "io/large_block.h"
#include "scene/scene_object.h"

namespace player {

class NodeBlock {
public:
    // Room for nodeCount nodes and keyBytes bytes of track keys.
    NodeBlock(size_t nodeCount, size_t keyBytes)
        : keyBuffer_(keyBytes), keys_(keyBuffer_.data(), keyBuffer_.size(), std::pmr::new_delete_resource()) {
        nodes_.reserve(nodeCount);
    }
    NodeBlock(const NodeBlock&) = delete;
    NodeBlock& operator=(const NodeBlock&) = delete;

    // A new node with the SceneObject defaults whose keys come from the block; nullptr once the
    // nodeCount nodes are made. A node stays where it is made for the life of the block.
    SceneObject* add() {
        if (nodes_.size() == nodes_.capacity()) return nullptr;
        return &nodes_.emplace_back(&keys_);
    }
    size_t size() const { return nodes_.size(); }

    // Where the nodes' keys are allocated: the buffer of keyBytes, then, should the file hold
    // more keys than were counted, further buffers from the heap (a track the counting pass did
    // not see still reads as it would without the block).
    std::pmr::memory_resource* keyMemory() { return &keys_; }

private:
    // Destroyed in the reverse order: the nodes, whose keys lie in the buffers, before the buffers.
    LargeBlock keyBuffer_;
    std::pmr::monotonic_buffer_resource keys_;
    std::vector<SceneObject> nodes_;
};

}  // namespace player

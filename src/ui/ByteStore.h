// Many short byte strings kept in a few big blocks: a million names cost their bytes and a few
// bytes each for where they are, instead of a string object and a heap block each. Append-only;
// what was appended never moves, so a view of it stays valid until clear().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrix {

class TByteStore {
  public:
    // Where appended bytes begin.
    struct TAt {
        uint32_t Block = 0;
        uint32_t Offset = 0;
    };

    // Copies A, then B, then C, one after the other in one block; where A begins.
    TAt Append(std::string_view A, std::string_view B = {}, std::string_view C = {}) {
        const size_t size = A.size() + B.size() + C.size();
        if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
            blocks_.emplace_back();
            blocks_.back().reserve(size > kBlock ? size : kBlock);
        }
        std::vector<char>& block = blocks_.back();
        const TAt at{static_cast<uint32_t>(blocks_.size() - 1),
                     static_cast<uint32_t>(block.size())};
        block.insert(block.end(), A.begin(), A.end());
        block.insert(block.end(), B.begin(), B.end());
        block.insert(block.end(), C.begin(), C.end());
        return at;
    }

    // Size bytes from At (plus Skip), as appended.
    std::string_view View(TAt At, size_t Size, size_t Skip = 0) const {
        return std::string_view(blocks_[At.Block].data() + At.Offset + Skip, Size);
    }

    void clear() { blocks_.clear(); }
    bool empty() const { return blocks_.empty(); }
    // The bytes held, with the blocks' unused ends.
    size_t Capacity() const {
        size_t all = 0;
        for (const std::vector<char>& block : blocks_) all += block.capacity();
        return all;
    }

  private:
    static constexpr size_t kBlock = size_t{1} << 20;
    std::vector<std::vector<char>> blocks_;
};

}  // namespace tavrix

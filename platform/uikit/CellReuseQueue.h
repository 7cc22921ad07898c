// The queues of cells that left the screen, by reuse identifier, that the
// table view and the collection view hand back on dequeue. Each view resets
// its own cells' state before queuing them; the queue only keeps them and
// prepares them for reuse on the way out.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

template <typename Cell>
class CellReuseQueue {
public:
    // Cells without an identifier cannot be asked for again: they go.
    void enqueue(const std::shared_ptr<Cell>& cell) {
        if (!cell->reuseIdentifier().empty()) queues_[cell->reuseIdentifier()].push_back(cell);
    }

    // The cell queued last under the identifier, after its prepareForReuse;
    // null when none is queued.
    std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        auto queue = queues_.find(identifier);
        if (queue == queues_.end() || queue->second.empty()) return nullptr;
        auto cell = std::move(queue->second.back());
        queue->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }

private:
    std::unordered_map<std::string, std::vector<std::shared_ptr<Cell>>> queues_;
};

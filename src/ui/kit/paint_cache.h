#pragma once

#include <QHash>

#include <list>
#include <utility>

// A cache of drawn images held within a budget of bytes: the least recently used entries go
// first once the budget is full. Keys need operator== and a qHash overload.
template <class Key, class Value>
class PaintCache {
public:
    explicit PaintCache(qsizetype budgetBytes) : budget_(budgetBytes) {}

    // The entry for key, now the most recently used; nullptr when there is none.
    const Value* find(const Key& key) {
        const auto it = index_.constFind(key);
        if (it == index_.constEnd()) return nullptr;
        items_.splice(items_.begin(), items_, *it);
        return &(*it)->value;
    }

    // Stores value under key (bytes is what it holds) and returns it. Older entries are dropped
    // until the cache fits its budget again; an entry larger than the whole budget is kept
    // only until the next insertion.
    const Value& insert(const Key& key, Value value, qsizetype bytes) {
        if (const auto it = index_.constFind(key); it != index_.constEnd()) erase(*it);
        items_.push_front(Item{key, std::move(value), bytes});
        index_.insert(key, items_.begin());
        bytes_ += bytes;
        while (bytes_ > budget_ && items_.size() > 1) erase(std::prev(items_.end()));
        return items_.front().value;
    }

    void clear() {
        items_.clear();
        index_.clear();
        bytes_ = 0;
    }

    int size() const { return int(items_.size()); }
    qsizetype bytes() const { return bytes_; }
    qsizetype budget() const { return budget_; }

private:
    struct Item {
        Key key;
        Value value;
        qsizetype bytes;
    };
    using Iterator = typename std::list<Item>::iterator;

    void erase(Iterator it) {
        bytes_ -= it->bytes;
        index_.remove(it->key);
        items_.erase(it);
    }

    std::list<Item> items_;  // most recently used first
    QHash<Key, Iterator> index_;
    qsizetype budget_;
    qsizetype bytes_ = 0;
};

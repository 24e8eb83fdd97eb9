// SPDX-License-Identifier: MIT
#pragma once
// Seznam: the singly linked list that owns the scene objects, ending in a sentinel node,
// with one cursor that several operations move on purpose.

#include <cstdint>
#include <memory>

#include "objects/bod.hpp"

namespace lists {

// One node of a list: a data node holds an object, the sentinel at the end holds none.
struct Uzel {
    // The following node; null in the sentinel.
    std::unique_ptr<Uzel> Next;
    // The object of a data node; null in the sentinel.
    std::unique_ptr<objects::Bod> Item;

    // Nodes alive in the whole program, so that a node the lists fail to release shows up.
    static inline std::int32_t LiveCount = 0;

    Uzel() { ++LiveCount; }
    ~Uzel() { --LiveCount; }
    Uzel(const Uzel&) = delete;
    Uzel& operator=(const Uzel&) = delete;
};

// The owning list with its cursor. Between Init and Done, Head reaches Tail along Next,
// and the list is empty exactly when Head is Tail.
class Seznam {
public:
    // The first node (owning the chain); Tail itself when the list is empty.
    std::unique_ptr<Uzel> Head;
    // The sentinel, always present between Init and Done.
    Uzel* Tail = nullptr;
    // The cursor: null after Init, otherwise a node of this list, the sentinel included.
    Uzel* Current = nullptr;

    // Not yet usable: Head, Tail and Current stay null until Init.
    Seznam() = default;
    // Releases whatever a list still initialised holds, as Done does.
    virtual ~Seznam();
    Seznam(const Seznam&) = delete;
    Seznam& operator=(const Seznam&) = delete;

    // An empty list: one sentinel, the cursor null. A list still in use is released first.
    void Init();
    // Destroys every object from Head on without hiding it, then every node; all pointers null.
    void Done();
    // Whether the list holds no object: Head is the sentinel.
    bool IsEmpty() const;
    // The number of objects, found by walking; leaves the cursor on Tail.
    std::int16_t Count();
    // Takes ownership of a new object: the sentinel becomes its node and a new sentinel follows.
    void Append(std::unique_ptr<objects::Bod> item);
    // Hides and destroys the cursor's object; the cursor goes to the new Head or to the predecessor.
    void DeleteCurrent();
    // Hides every object from Head on; leaves the cursor on Tail (untouched when empty).
    void HideAll();
    // The node under the cursor: null after Init, Tail once a walk has reached the end.
    Uzel* CurrentNode() const;
    // The first node, not owned by the caller; Tail itself when the list is empty.
    Uzel* First() const;
    // Puts the cursor on the n-th node (1 = Head), or leaves it on Tail when n exceeds Count.
    void GoTo(std::int16_t n);

    // Steps every object by (dx, dy); an object whose new place lies outside the field is removed.
    void MoveAll(std::int16_t dx, std::int16_t dy);
    // Removes both objects of every colliding pair of this list and other, counting the hits.
    void Collide(Seznam& other);

    // Makes this list a copy of other: its objects cloned in order, the cursor on the same place (null, a
    // node or the sentinel); a list other has not initialised, or has done with, leaves this one so too.
    // Nothing is drawn or hidden.
    void CopyFrom(const Seznam& other);

    // Calls f(const objects::Bod&) on every object from Head to Tail; the cursor does not move.
    template <class F>
    void ForEachItem(F f) const {
        for (const Uzel* node = Head.get(); node != nullptr && node != Tail; node = node->Next.get()) {
            const objects::Bod& item = *node->Item;
            f(item);
        }
    }
};

}  // namespace lists

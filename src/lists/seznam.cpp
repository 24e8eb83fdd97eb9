// SPDX-License-Identifier: MIT
#include "lists/seznam.hpp"

#include <utility>

#include "platform/wrap16.hpp"

namespace lists {

Seznam::~Seznam() {
    if (Head) Done();
}

void Seznam::Init() {
    if (Head) Done();
    Head = std::make_unique<Uzel>();
    Tail = Head.get();
    Current = nullptr;
}

void Seznam::Done() {
    while (Head.get() != Tail) {
        std::unique_ptr<Uzel> node = std::move(Head);
        Head = std::move(node->Next);
        Current = node.get();
        // The object's virtual destructor runs and its storage goes, then the node's.
        node->Item.reset();
        node.reset();
    }
    Tail = nullptr;
    Head.reset();
    Current = nullptr;
}

bool Seznam::IsEmpty() const {
    return Head.get() == Tail;
}

std::int16_t Seznam::Count() {
    std::int16_t n = 0;
    for (Current = Head.get(); Current != Tail; Current = Current->Next.get()) n = platform::Wrap16(n + 1);
    return n;
}

void Seznam::Append(std::unique_ptr<objects::Bod> item) {
    // The old sentinel becomes the item's node, so a cursor left on Tail (as by Count) now
    // designates the new item, and on an empty list Head keeps its node.
    Tail->Item = std::move(item);
    Tail->Next = std::make_unique<Uzel>();
    Tail = Tail->Next.get();
}

void Seznam::DeleteCurrent() {
    if (IsEmpty()) return;
    Current->Item->Hide();
    if (Current == Head.get()) {
        std::unique_ptr<Uzel> removed = std::move(Head);
        Head = std::move(removed->Next);
        removed->Item.reset();
        removed.reset();
        Current = Head.get();
    } else {
        Uzel* predecessor = Head.get();
        while (predecessor->Next.get() != Current) predecessor = predecessor->Next.get();
        std::unique_ptr<Uzel> removed = std::move(predecessor->Next);
        predecessor->Next = std::move(removed->Next);
        removed->Item.reset();
        removed.reset();
        Current = predecessor;
    }
}

void Seznam::HideAll() {
    if (IsEmpty()) return;
    for (Current = Head.get(); Current != Tail; Current = Current->Next.get()) Current->Item->Hide();
}

Uzel* Seznam::CurrentNode() const {
    return Current;
}

Uzel* Seznam::First() const {
    return Head.get();
}

void Seznam::CopyFrom(const Seznam& other) {
    if (Head) Done();
    if (!other.Head) return;
    Init();
    Uzel* cursor = other.Current == nullptr ? nullptr : Tail;
    for (const Uzel* node = other.Head.get(); node != other.Tail; node = node->Next.get()) {
        // The copy's node for this one is the sentinel about to take its object.
        if (node == other.Current) cursor = Tail;
        Append(node->Item->Clone());
    }
    // A cursor on other's sentinel lands on the copy's, which is Tail once every object is in.
    if (other.Current == other.Tail) cursor = Tail;
    Current = cursor;
}

void Seznam::GoTo(std::int16_t n) {
    if (Count() < n) return;
    Current = Head.get();
    for (int step = 1; step < n; ++step) Current = Current->Next.get();
}

}  // namespace lists

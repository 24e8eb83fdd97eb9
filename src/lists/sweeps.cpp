// SPDX-License-Identifier: MIT
// The two sweeps of the frame: moving a whole list, and the collision test of two lists.
// Both walk with the list cursors and remove objects in the middle of the walk, so where
// DeleteCurrent leaves a cursor decides which objects a pass visits.

#include "game/hra.hpp"
#include "lists/seznam.hpp"
#include "platform/graph.hpp"
#include "platform/wrap16.hpp"

namespace lists {

void Seznam::MoveAll(std::int16_t dx, std::int16_t dy) {
    if (IsEmpty()) return;
    const game::Hra& hra = game::Game();
    Current = Head.get();
    while (Current != Tail) {
        objects::Bod& item = *Current->Item;
        const std::int16_t nx = platform::Wrap16(item.GetX() + dx);
        const std::int16_t ny = platform::Wrap16(item.GetY() + dy);
        // The field's bounds belong to it; the object leaving is erased where it stands.
        if (nx < 0 || nx > platform::GetMaxX() || ny < hra.FieldTop || ny > hra.FieldBottom)
            DeleteCurrent();
        else
            item.MoveTo(nx, ny);
        // After the first object is removed the cursor sits on the new first one, and this
        // step passes over it: that object keeps its place until the next MoveAll. Intended.
        if (!IsEmpty()) Current = Current->Next.get();
    }
}

void Seznam::Collide(Seznam& other) {
    if (IsEmpty()) return;
    if (other.IsEmpty()) return;
    game::Hra& hra = game::Game();
    other.Current = other.Head.get();
    while (other.Current != other.Tail) {
        Current = Head.get();
        while (Current != Tail && other.Current != other.Tail) {
            const objects::Bod& r = *Current->Item;
            const objects::Bod& o = *other.Current->Item;
            if (r.IsVisible() && o.IsVisible() && r.Top() <= o.Bottom() && r.Bottom() >= o.Top() &&
                r.Right() >= o.Left() && r.Left() <= o.Right()) {
                // Both names are read while both objects still exist.
                const bool shot = r.GetName() == "Strela" || o.GetName() == "Strela";
                const bool bomb = r.GetName() == "Bomba" || o.GetName() == "Bomba";
                DeleteCurrent();
                other.DeleteCurrent();
                if (shot || bomb) hra.HitCount = platform::Wrap16(hra.HitCount + 1);
                // Intended passes over: when r was first, the receiver that followed it is
                // skipped by the step below for the rest of this inner pass; when o was not
                // first, the remaining receivers meet o's predecessor instead, and the object
                // after o then gets a full pass of its own.
            }
            if (!IsEmpty()) Current = Current->Next.get();
        }
        if (!other.IsEmpty()) other.Current = other.Current->Next.get();
    }
}

}  // namespace lists

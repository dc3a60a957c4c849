// What an item box or a support-character stock holds, as (id, count) pairs
// in entry order, for comparing with a test's expectation.
#pragma once

#include <utility>
#include <vector>

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/OptChrStock.h"

namespace testsupport {

using Entries = std::vector<std::pair<int, int>>;

// (id, count) of each entry with an item.
inline Entries entries(const ItemBox& box)
{
    Entries out;
    for (int i = 0; i < box.GetLength(); ++i)
        if (box.GetItem(i) != nullptr && box.GetItem(i)->id != 0)
            out.emplace_back(box.GetItem(i)->id, box.GetCount(i));
    return out;
}

// (id, count) of a stackable stock, (id, 1) of a plain one.
inline Entries entries(const OptChrStock& stock)
{
    Entries out;
    for (int i = 0; i < stock.GetLength(); ++i)
        if (stock.GetId(i) > 0)
            out.emplace_back(stock.GetId(i), stock.IsStackable() ? stock.GetCount(i) : 1);
    return out;
}

} // namespace testsupport

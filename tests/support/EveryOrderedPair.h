#pragma once

// A walk through the choices 0..count-1 that makes every change from one
// choice to another exactly once: count x (count - 1) changes, each ordered
// pair (a, b) with a != b once as consecutive entries, starting and ending
// at 0 (an Euler circuit of the complete directed graph).

#include <vector>

namespace PyrixTest
{
inline std::vector<int> everyOrderedPair(int count)
{
    // Hierholzer's walk: each choice leaves through its unused changes in
    // order; a dead end is written out and the walk backs up.
    std::vector<std::vector<int>> unused(static_cast<size_t>(count));
    for (int a = 0; a < count; ++a)
        for (int b = count - 1; b >= 0; --b)
            if (b != a)
                unused[static_cast<size_t>(a)].push_back(b);
    std::vector<int> stack{0};
    std::vector<int> walk;
    while (!stack.empty())
    {
        std::vector<int>& next = unused[static_cast<size_t>(stack.back())];
        if (next.empty())
        {
            walk.push_back(stack.back());
            stack.pop_back();
            continue;
        }
        stack.push_back(next.back());
        next.pop_back();
    }
    return {walk.rbegin(), walk.rend()};
}
} // namespace PyrixTest

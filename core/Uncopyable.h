#pragma once

namespace Pyrix
{
// Base of classes whose instances are never copied (buffers, builders,
// streams, owning containers, single instances). It has no data and no
// virtual operations; deriving from it removes copy construction and copy
// assignment from the derived class.
class Uncopyable
{
public:
    Uncopyable(const Uncopyable&) = delete;
    Uncopyable& operator=(const Uncopyable&) = delete;

protected:
    Uncopyable() = default;
    ~Uncopyable() = default;
};
}

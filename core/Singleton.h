#pragma once

namespace Pyrix
{
// Base of a class T of which the process has exactly one instance. It has no
// data and no virtual operations, and removes copying (classes may derive
// from Pyrix::Uncopyable as well).
//
// The instance is a function-local static inside T's static accessor: the
// first call constructs it (concurrent first calls wait until it is built),
// later calls return it without locking, and it is destroyed at process exit
// in reverse order of construction with the other static objects.
// getInstance() below is that accessor; a class with its own accessor (or
// a private constructor) declares it itself, or befriends Singleton<T>.
template <typename T>
class Singleton
{
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T& getInstance()
    {
        static T instance;
        return instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;
};
}

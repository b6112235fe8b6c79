#pragma once

#include <cstdint>
#include <utility>

namespace Pyrix
{
// A doubly linked list of values. The list keeps its node count and its last
// node; index 0 is the first node. Walks by index start at the last node and
// step back, so operations near the end are the cheapest. Indexes are not
// validated: 0 <= index < count for get and removeAt, 0 <= index <= count
// for insertAt.
template <typename T>
class LinkedList
{
public:
    struct Node
    {
        T value;
        Node* next = nullptr;     // toward the end, null on the last node
        Node* previous = nullptr; // toward the start, null on the first node
    };

    LinkedList() noexcept = default;

    LinkedList(const LinkedList& other)
    {
        for (const Node* node = other.first(); node != nullptr; node = node->next)
            append(node->value);
    }

    LinkedList(LinkedList&& other) noexcept { swapWith(other); }

    LinkedList& operator=(const LinkedList& other)
    {
        if (this != &other)
        {
            LinkedList copy(other);
            swapWith(copy);
        }
        return *this;
    }

    LinkedList& operator=(LinkedList&& other) noexcept
    {
        if (this != &other)
        {
            LinkedList taken(std::move(other));
            swapWith(taken);
        }
        return *this;
    }

    // Frees every node, walking back from the last.
    virtual ~LinkedList() { clear(); }

    int32_t size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    Node* getLast() const noexcept { return last; }

    // The first node (null when empty), reached from the last one.
    Node* first() const noexcept
    {
        Node* node = last;
        if (node == nullptr)
            return nullptr;
        while (node->previous != nullptr)
            node = node->previous;
        return node;
    }

    void append(const T& value)
    {
        Node* node = new Node{value, nullptr, last};
        if (last != nullptr)
            last->next = node;
        last = node;
        ++count;
    }

    // The new value gets index; index == count appends.
    void insertAt(int32_t index, const T& value)
    {
        if (index == count)
        {
            append(value);
            return;
        }
        Node* at = get(index);
        Node* node = new Node{value, at, at->previous};
        if (at->previous != nullptr)
            at->previous->next = node;
        at->previous = node;
        ++count;
    }

    // Unlinks and frees the node at index; returns its value.
    T removeAt(int32_t index)
    {
        Node* node = get(index);
        if (node->previous != nullptr)
            node->previous->next = node->next;
        if (node->next != nullptr)
            node->next->previous = node->previous;
        if (node == last)
            last = node->previous;
        --count;
        T value(std::move(node->value));
        delete node;
        return value;
    }

    // The node at index, count - 1 - index steps back from the last.
    Node* get(int32_t index) const noexcept
    {
        Node* node = last;
        for (int32_t steps = count - 1 - index; steps > 0; --steps)
            node = node->previous;
        return node;
    }

    // Frees every node.
    void clear() noexcept
    {
        while (last != nullptr)
        {
            Node* previous = last->previous;
            delete last;
            last = previous;
        }
        count = 0;
    }

    void swapWith(LinkedList& other) noexcept
    {
        std::swap(count, other.count);
        std::swap(last, other.last);
    }

private:
    int32_t count = 0;
    Node* last = nullptr;
};
}

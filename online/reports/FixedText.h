#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace Pyrix::online
{
// Text of at most Capacity bytes held inside the object: copying it never
// allocates, so records that carry it can pass through a real-time queue.
// Longer text is cut at Capacity bytes (never inside a UTF-8 sequence).
template <std::size_t Capacity>
class FixedText
{
public:
    FixedText() noexcept = default;
    FixedText(std::string_view text) noexcept { assign(text); }

    void assign(std::string_view text) noexcept
    {
        std::size_t n = text.size() < Capacity ? text.size() : Capacity;
        if (n < text.size())
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                --n;
        std::memcpy(bytes.data(), text.data(), n);
        length = n;
    }
    FixedText& operator=(std::string_view text) noexcept
    {
        assign(text);
        return *this;
    }

    std::string_view view() const noexcept { return std::string_view(bytes.data(), length); }
    std::string toString() const { return std::string(view()); }
    std::size_t size() const noexcept { return length; }
    bool empty() const noexcept { return length == 0; }
    static constexpr std::size_t capacity() noexcept { return Capacity; }

    bool operator==(const FixedText& other) const noexcept { return view() == other.view(); }
    bool operator==(std::string_view other) const noexcept { return view() == other; }

private:
    std::array<char, Capacity> bytes{};
    std::size_t length = 0;
};
}

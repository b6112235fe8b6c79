/*
 * Keeps the payload's reference count: each event holds one reference, taken on construction and
 * given back on destruction.
 */
#include "framework/juce_ext/Event.h"

namespace Pyrix
{
Event::Event(const String& name_, Payload* payload_) : name(name_), payload(payload_)
{
    if (payload != nullptr)
        payload->retain();
}

Event::Event(const Event& other) : name(other.name), payload(other.payload)
{
    if (payload != nullptr)
        payload->retain();
}

Event& Event::operator=(const Event& other)
{
    // Retained before the old payload is released, so self-assignment cannot drop the last
    // reference.
    if (other.payload != nullptr)
        other.payload->retain();
    if (payload != nullptr)
        payload->release();
    name = other.name;
    payload = other.payload;
    return *this;
}

Event::~Event()
{
    if (payload != nullptr)
        payload->release();
}
}

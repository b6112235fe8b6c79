#pragma once

#include "core/HashMap.h"
#include "core/String.h"

#include <cstdint>

namespace Pyrix
{
// A two-way map between the application's parameter numbering (source) and
// a processor's own numbering (target), and separately between source and
// target names. Built once by its owner's constructor, then only read.
//
// Binding a source again to another target leaves the old target's reverse
// entry in place; binding two sources to one target makes the reverse map
// answer the later source. The lookups without a fallback need a bound key.
class ParameterBinder
{
public:
    ParameterBinder();
    virtual ~ParameterBinder() = default;

    virtual std::int32_t getTargetIndex(std::int32_t source, std::int32_t fallback) const;
    virtual std::int32_t getTargetIndex(std::int32_t source) const;
    virtual std::int32_t getSourceIndex(std::int32_t target, std::int32_t fallback) const;
    virtual std::int32_t getSourceIndex(std::int32_t target) const;
    virtual bool isSourceBound(std::int32_t source) const;
    virtual bool isTargetBound(std::int32_t target) const;
    virtual const String& getTargetName(const String& source, const String& fallback) const;
    virtual const String& getTargetName(const String& source) const;
    virtual const String& getSourceName(const String& target, const String& fallback) const;
    virtual const String& getSourceName(const String& target) const;
    virtual bool isSourceNameBound(const String& name) const;
    virtual bool isTargetNameBound(const String& name) const;
    virtual void bind(std::int32_t source, std::int32_t target);
    // Removes both entries; true when target was bound.
    virtual bool unbind(std::int32_t source, std::int32_t target);
    virtual std::int32_t getNumIndexBindings() const;
    virtual void bindName(const String& source, const String& target);
    virtual bool unbindName(const String& source, const String& target);
    virtual std::int32_t getNumNameBindings() const;

    // The index lookups under the names the application core uses:
    // isIndexBound and hasSourceIndex ask whether a source is bound,
    // getBoundIndex answers its target (the source must be bound).
    bool isIndexBound(std::int32_t source) const { return isSourceBound(source); }
    bool hasSourceIndex(std::int32_t source) const { return isSourceBound(source); }
    std::int32_t getBoundIndex(std::int32_t source) const { return getTargetIndex(source); }

private:
    // Lookups go through the maps' access path, which is not const.
    mutable HashMap<std::int32_t, std::int32_t> sourceToTarget{16, 0.75f};
    mutable HashMap<std::int32_t, std::int32_t> targetToSource{16, 0.75f};
    mutable HashMap<String, String> sourceNameToTarget{16, 0.75f};
    mutable HashMap<String, String> targetNameToSource{16, 0.75f};
};
}

#pragma once

#include "core/String.h"

#include <cstdint>

namespace Pyrix
{
// Who the product is: names, vendor, version in three forms, build, plug-in
// code and parameter count. Built once, filled by its product's constructor
// and then only read.
//
// The version number encodes its parts in one of two formats: the wide one
// as major * 10000 + minor * 100 + patch, the narrow one as major * 1000 +
// minor * 100 + patch * 10 + build.
class ApplicationDescriptor
{
public:
    explicit ApplicationDescriptor(std::int32_t wideVersionFormat);
    virtual ~ApplicationDescriptor() = default;

    // Same plug-in code and equal name.
    virtual bool equals(const ApplicationDescriptor& other) const;

    virtual std::int32_t getPluginCode() const;
    virtual std::int32_t getVersionNumber() const;
    virtual std::int32_t getParameterCount() const;
    virtual const String& getName() const;
    // The display name, or the name when the display name is empty.
    virtual const String& getDisplayName() const;
    virtual const String& getDescription() const;
    virtual const String& getVendor() const;
    virtual const String& getWebAddress() const;
    virtual const String& getMailAddress() const;
    virtual const String& getBundleId() const;
    virtual const String& getFullName() const;
    // Index 0: "major.minor.patch"; index 1: the four-part form.
    virtual const String& getVersionString(std::int32_t index) const;
    virtual const String& getExtraText() const;
    virtual const String& getBuild() const;
    virtual const String& getVersionText() const;

    virtual void setPluginCode(std::int32_t code);
    // Also rebuilds the version strings and the full name.
    virtual void setVersionNumber(std::int32_t number);
    virtual void setParameterCount(std::int32_t count);
    // Also rebuilds the bundle id and the full name.
    virtual void setName(const String& name);
    virtual void setDisplayName(const String& name);
    virtual void setDescription(const String& text);
    // Also rebuilds the bundle id.
    virtual void setVendor(const String& vendor);
    virtual void setWebAddress(const String& address);
    virtual void setMailAddress(const String& address);
    virtual void setExtraText(const String& text);
    virtual void setBuild(const String& build);
    virtual void setVersionText(const String& text);
    // Parses a dotted version ("2.0.3") into a number and sets it.
    virtual void setVersion(const String& dotted);

    bool isWideVersionFormat() const { return wideVersionFormat; }

protected:
    void rebuildBundleId();
    void rebuildFullName();
    void rebuildVersionStrings();

    std::int32_t pluginCode = 0;
    std::int32_t versionNumber = 100;
    std::int32_t parameterCount = 0;
    String name;
    String displayName;
    String description;
    String vendor;
    String webAddress;
    String mailAddress;
    String bundleId;
    String versionString;
    String fourPartVersionString;
    String fullName;
    String extraText;
    String architecture;
    String build;
    String versionText;
    bool wideVersionFormat;
};
}

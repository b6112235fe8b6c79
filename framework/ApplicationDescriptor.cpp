/*
 * Holds an application's identity and keeps its derived texts in step with the values they come
 * from. The bundle id follows vendor and name, the version strings follow the packed version
 * number, and the full name follows name, version string and architecture. setVersion packs dotted
 * text into a number and goes on through setVersionNumber, so both ways of setting a version end
 * in the same rebuilds. The wide format flag, fixed at construction, decides how the number is
 * packed and unpacked.
 */
#include "framework/ApplicationDescriptor.h"

#include "core/StringTokenizer.h"

namespace Pyrix
{
namespace
{
String number(std::int32_t n)
{
    return String(static_cast<int>(n), "%i");
}
}

ApplicationDescriptor::ApplicationDescriptor(std::int32_t wideVersionFormat_)
    : name("Untitled Application"), displayName(""), description("An application of the Pyrix framework"),
      vendor("Pyrix"), webAddress("https://www.example.com"), mailAddress("support@example.com"),
      versionString("0.1.0"), fourPartVersionString("0.1.0.0"), extraText(""), architecture("x86_64"), build("0"),
      versionText("0.0.0"), wideVersionFormat(wideVersionFormat_ != 0)
{
    rebuildBundleId();
    // Starts without the architecture; rebuildFullName appends it from the first change of name or
    // version.
    fullName = name.concat(" v").concat(versionString);
}

// Version, vendor and the other texts don't count, so two versions of one product compare equal.
bool ApplicationDescriptor::equals(const ApplicationDescriptor& other) const
{
    return pluginCode == other.pluginCode && name == other.name;
}

std::int32_t ApplicationDescriptor::getPluginCode() const
{
    return pluginCode;
}

std::int32_t ApplicationDescriptor::getVersionNumber() const
{
    return versionNumber;
}

std::int32_t ApplicationDescriptor::getParameterCount() const
{
    return parameterCount;
}

const String& ApplicationDescriptor::getName() const
{
    return name;
}

// While the display name is empty, a later setName shows through here too.
const String& ApplicationDescriptor::getDisplayName() const
{
    return displayName.isEmpty() ? name : displayName;
}

const String& ApplicationDescriptor::getDescription() const
{
    return description;
}

const String& ApplicationDescriptor::getVendor() const
{
    return vendor;
}

const String& ApplicationDescriptor::getWebAddress() const
{
    return webAddress;
}

const String& ApplicationDescriptor::getMailAddress() const
{
    return mailAddress;
}

const String& ApplicationDescriptor::getBundleId() const
{
    return bundleId;
}

const String& ApplicationDescriptor::getFullName() const
{
    return fullName;
}

// Index 1 selects the four-part form; any other value gives three parts.
const String& ApplicationDescriptor::getVersionString(std::int32_t index) const
{
    return index == 1 ? fourPartVersionString : versionString;
}

const String& ApplicationDescriptor::getExtraText() const
{
    return extraText;
}

const String& ApplicationDescriptor::getBuild() const
{
    return build;
}

const String& ApplicationDescriptor::getVersionText() const
{
    return versionText;
}

void ApplicationDescriptor::setPluginCode(std::int32_t code)
{
    pluginCode = code;
}

void ApplicationDescriptor::setVersionNumber(std::int32_t number_)
{
    versionNumber = number_;
    // Has to run before the full name is rebuilt, which reads versionString and would otherwise
    // show the previous version.
    rebuildVersionStrings();
    rebuildFullName();
}

void ApplicationDescriptor::setParameterCount(std::int32_t count)
{
    parameterCount = count;
}

void ApplicationDescriptor::setName(const String& newName)
{
    name = newName;
    rebuildBundleId();
    rebuildFullName();
}

void ApplicationDescriptor::setDisplayName(const String& newName)
{
    displayName = newName;
}

void ApplicationDescriptor::setDescription(const String& text)
{
    description = text;
}

void ApplicationDescriptor::setVendor(const String& newVendor)
{
    vendor = newVendor;
    rebuildBundleId();
}

void ApplicationDescriptor::setWebAddress(const String& address)
{
    webAddress = address;
}

void ApplicationDescriptor::setMailAddress(const String& address)
{
    mailAddress = address;
}

void ApplicationDescriptor::setExtraText(const String& text)
{
    extraText = text;
}

void ApplicationDescriptor::setBuild(const String& newBuild)
{
    build = newBuild;
}

void ApplicationDescriptor::setVersionText(const String& text)
{
    versionText = text;
}

void ApplicationDescriptor::setVersion(const String& dotted)
{
    static const std::int64_t narrowWeights[] = {1000, 100, 10, 1};
    // Summed in 64 bits so that absurd parts cannot overflow; the number
    // wraps to 32 bits at the end.
    std::int64_t sum = 0;
    int position = 0;
    StringTokenizer tokens(dotted.isNull() ? String("") : dotted, '.', false);
    while (tokens.hasMoreTokens())
    {
        const String token = tokens.nextToken();
        // An empty part doesn't advance the position, so "1..2" counts as "1.2".
        if (token.isEmpty())
            continue;
        const std::int64_t part = token.toInt();
        if (wideVersionFormat)
            sum += part * (position == 0 ? 10000 : position == 1 ? 100 : 1);
        else if (position < 4)
            sum += part * narrowWeights[position];
        ++position;
    }
    setVersionNumber(static_cast<std::int32_t>(sum));
}

// Vendor "Pyrix" and name "Untitled Application" give "com.pyrix.untitledapplication". Only spaces
// are removed, other punctuation stays, and a null vendor or name counts as empty.
void ApplicationDescriptor::rebuildBundleId()
{
    const String vendorText = vendor.isNull() ? String("") : vendor;
    const String nameText = name.isNull() ? String("") : name;
    bundleId =
        String("com.").concat(vendorText).concat(".").concat(nameText).replace(String(" "), String("")).toLowerCase();
}

void ApplicationDescriptor::rebuildFullName()
{
    const String nameText = name.isNull() ? String("") : name;
    fullName = nameText.concat(" v").concat(versionString).concat(" ").concat(architecture);
}

void ApplicationDescriptor::rebuildVersionStrings()
{
    const std::int32_t n = versionNumber;
    if (wideVersionFormat)
    {
        versionString =
            number(n / 10000).concat(".").concat(number((n % 10000) / 100)).concat(".").concat(number(n % 100));
        fourPartVersionString = versionString.concat(".").concat(number(0));
    }
    else
    {
        versionString =
            number(n / 1000).concat(".").concat(number((n % 1000) / 100)).concat(".").concat(number((n % 100) / 10));
        // The last digit appears only here; 1234 and 1235 share the three-part string "1.2.3".
        fourPartVersionString = versionString.concat(".").concat(number(n % 10));
    }
}
}

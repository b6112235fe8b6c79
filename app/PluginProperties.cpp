/*
 * Fills the product's descriptor once and builds the paths of its data files. The constructor
 * writes the identity through the base class's setters, and getInstance hands the finished object
 * out as const. Each path is the location of a special folder with a fixed tail appended, kept in
 * a function-local static, so the returned references stay valid until the process exits.
 */
#include "app/PluginProperties.h"

namespace
{
// The two texts are joined as they are, so relative has to bring its own leading slash.
Pyrix::File underSpecialFolder(int kind, const char* relative)
{
    return Pyrix::File(Pyrix::File::specialLocationPath(kind) + relative);
}

// The four characters of a plug-in code, the first in the most significant
// byte.
constexpr std::int32_t fourCharacterCode(const char (&code)[5])
{
    // The step through unsigned char keeps a character above 0x7F from spreading its sign into the
    // higher bytes. "VDXQ" gives 0x56445851.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])));
}
}

const PluginProperties& PluginProperties::getInstance()
{
    static const PluginProperties instance;
    return instance;
}

PluginProperties::PluginProperties() : Pyrix::AudioApplicationDescriptor(0)
{
    setPluginCode(fourCharacterCode("VDXQ"));
    setName("VDK Sonavel - Corvane");
    setDescription("VDK Sonavel - Corvane");
    setVendor("Vardeck");
    setVersion("2.0.3");
    setBuild("165");
    setVersionText("2.0.3");
    setParameterCount(92);
}

const Pyrix::File& PluginProperties::getBanksFolder() const
{
    // Shares the static of the free function, so both callers get the same object.
    return banksFolderPath();
}

const Pyrix::File& PluginProperties::getGlobalMidiBindingsFile() const
{
    static const Pyrix::File file =
        underSpecialFolder(Pyrix::File::userDocuments, "/VDK/Sonavel/Corvane/GlobalMidiBindings.rdmb");
    return file;
}

const Pyrix::File& PluginProperties::getUserGuideFile() const
{
    static const Pyrix::File file = underSpecialFolder(
        Pyrix::File::userDocuments, "/VDK/Sonavel/Corvane/Manual/VDK Sonavel Corvane User Guide.pdf");
    return file;
}

const Pyrix::File& PluginProperties::getResourcesFolder() const
{
    static const Pyrix::File folder =
        underSpecialFolder(Pyrix::File::commonApplicationData, "/VDK/Sonavel/Corvane/Resources");
    return folder;
}

Pyrix::String PluginProperties::getResourceArchiveExtension() const
{
    return Pyrix::String("rsc");
}

Pyrix::String PluginProperties::getMidiBindingsFileExtension() const
{
    return Pyrix::String("rdmb");
}

const Pyrix::File& banksFolderPath()
{
    static const Pyrix::File folder = underSpecialFolder(Pyrix::File::userDocuments, "/VDK/Sonavel/Corvane/Banks");
    return folder;
}

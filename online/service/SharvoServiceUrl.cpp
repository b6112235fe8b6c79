/*
 * Finds the service address by reading a small text file on each call. The text passes through a
 * filter that gives either a usable address or an empty string. A missing file is silent, while a
 * rejected text is reported.
 */
#include "online/service/SharvoServiceUrl.h"

#include <iostream>

#include "core/File.h"

namespace Pyrix::online
{
juce::File getSharvoServiceUrlFile()
{
    const String documents = File::specialLocationPath(File::userDocuments);
    const char* folder = documents.cString();
    return juce::File(juce::String::fromUTF8(folder != nullptr ? folder : "") +
                      "/VDK/Sonavel/Corvane/sharvo_service_url.txt");
}

juce::String parseServiceAddressOverride(const juce::String& text)
{
    const juce::String address = text.trim();
    if (address.startsWith("https://") && address.length() > 8 && juce::URL::isProbablyAWebsiteURL(address) &&
        !address.containsAnyOf(" \t\r\n"))
        return address;
    return {};
}

juce::String getSharvoServiceUrl()
{
    const juce::File file = getSharvoServiceUrlFile();
    if (!file.existsAsFile())
        return {};
    const juce::String address = parseServiceAddressOverride(file.loadFileAsString());
    // An empty file ends up here too.
    if (address.isEmpty())
        std::cerr << "Ignoring the service address in " << file.getFullPathName()
                  << ": only an https:// address is accepted" << std::endl;
    return address;
}
}

#include "app/SharvoPluginImpl.h"

#include "app/ProductAccountSource.h"
#include "core/File.h"
#include "online/service/SharvoServiceUrl.h"

SharvoPluginImpl::SharvoPluginImpl(juce::AudioProcessor& processor_) : processor(processor_)
{}

juce::File SharvoPluginImpl::getServiceFolder()
{
    const Pyrix::String root = Pyrix::File::specialLocationPath(Pyrix::File::commonDocuments);
    const char* text = root.cString();
    return juce::File(juce::String::fromUTF8(text != nullptr ? text : "") + "/VDK/Sonavel/" + "Corvane");
}

Pyrix::online::SharvoApiClient SharvoPluginImpl::createApiClient()
{
    const juce::File folder = getServiceFolder();
    const juce::String folderText = folder.getFullPathName();
    const juce::File imageCache = folder.getChildFile("img_cache");
    const juce::File reportDatabase(folderText + "/.dbte");
    const juce::File tokenCache(folderText + "/.te");
    const juce::String systemInformation = Pyrix::online::SharvoApiClient::makeSystemInformation(
        juce::AudioProcessor::getWrapperTypeDescription(processor.wrapperType),
        juce::PluginHostType().getHostDescription());
    return Pyrix::online::SharvoApiClient(productKey, Pyrix::online::getSharvoServiceUrl(), productName, serviceVersion,
                                          serviceVersion, tokenCache, reportDatabase, imageCache, systemInformation);
}

Pyrix::online::SharvoAccountSource& SharvoPluginImpl::getAccountSource()
{
    return ProductAccountSource::getInstance();
}

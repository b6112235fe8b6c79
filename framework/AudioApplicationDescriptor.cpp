#include "framework/AudioApplicationDescriptor.h"

namespace Pyrix
{
AudioApplicationDescriptor::AudioApplicationDescriptor(std::int32_t wideVersionFormat_)
    : ApplicationDescriptor(wideVersionFormat_)
{}

std::int32_t AudioApplicationDescriptor::getSettingA() const
{
    return settingA;
}

std::int32_t AudioApplicationDescriptor::getSettingB() const
{
    return settingB;
}

bool AudioApplicationDescriptor::getSettingFlag() const
{
    return settingFlag;
}

const File& AudioApplicationDescriptor::getBanksFolder() const
{
    if (banksFolder.isExistingDirectory())
        return banksFolder;
    // Thread-safe one-time initialisation, kept until the process ends.
    static const File defaultFolder(
        String("${documents}/").concat(getVendor()).concat("/").concat(getName()).concat("/Banks"));
    return defaultFolder;
}

const String& AudioApplicationDescriptor::getDataFileExtension() const
{
    return dataFileExtension;
}

void AudioApplicationDescriptor::setSettingA(std::int32_t value)
{
    settingA = value;
}

void AudioApplicationDescriptor::setSettingB(std::int32_t value)
{
    settingB = value;
}

void AudioApplicationDescriptor::setSettingFlag(bool value)
{
    settingFlag = value;
}

void AudioApplicationDescriptor::setBanksFolder(const File& folder)
{
    banksFolder = folder;
}

void AudioApplicationDescriptor::setDataFileExtension(const String& extension)
{
    dataFileExtension = extension;
}
}

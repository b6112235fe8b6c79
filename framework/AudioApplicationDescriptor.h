#pragma once

#include "core/File.h"
#include "core/String.h"
#include "framework/ApplicationDescriptor.h"

#include <cstdint>

namespace Pyrix
{
// The descriptor of an audio plug-in: adds a banks folder, a data-file
// extension and three stored settings that the framework only hands back.
class AudioApplicationDescriptor : public ApplicationDescriptor
{
public:
    explicit AudioApplicationDescriptor(std::int32_t wideVersionFormat);
    ~AudioApplicationDescriptor() override = default;

    virtual std::int32_t getSettingA() const;
    virtual std::int32_t getSettingB() const;
    virtual bool getSettingFlag() const;
    // The banks folder when it names an existing folder; otherwise the
    // default "${documents}/<vendor>/<name>/Banks", made once per process
    // from the descriptor whose call first needs it.
    virtual const File& getBanksFolder() const;
    virtual const String& getDataFileExtension() const;
    virtual void setSettingA(std::int32_t value);
    virtual void setSettingB(std::int32_t value);
    virtual void setSettingFlag(bool value);
    virtual void setBanksFolder(const File& folder);
    virtual void setDataFileExtension(const String& extension);

protected:
    std::int32_t settingA = 2;
    std::int32_t settingB = 2;
    bool settingFlag = false;
    File banksFolder;
    String dataFileExtension{"json"};
};
}

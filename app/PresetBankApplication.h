#pragma once

#include "app/presets/PresetBankService.h"

class VDKSonavelXQAudioApplication;

// The product as the application that the preset and bank service drives:
// the framework's program selection and undo history, and the product's
// bank switch (which applies the new bank's current program). Owned by the
// product next to the service; message thread only.
class PresetBankApplication : public PresetBankService::Application
{
public:
    explicit PresetBankApplication(VDKSonavelXQAudioApplication& product);

    void selectProgram(int index, bool force) override;
    void setCurrentBank(int index) override;
    void clearUndoHistory() override;

private:
    VDKSonavelXQAudioApplication& product;
};

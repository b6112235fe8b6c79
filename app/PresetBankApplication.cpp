/*
 * Passes the service's requests straight on to the product, which is held by reference and
 * therefore has to outlive this object.
 */
#include "app/PresetBankApplication.h"

#include "app/VDKSonavelXQAudioApplication.h"

PresetBankApplication::PresetBankApplication(VDKSonavelXQAudioApplication& product_) : product(product_)
{}

void PresetBankApplication::selectProgram(int index, bool force)
{
    product.selectProgram(index, force);
}

void PresetBankApplication::setCurrentBank(int index)
{
    product.setCurrentBank(index);
}

void PresetBankApplication::clearUndoHistory()
{
    product.getUndoRedoHandler().clear();
}

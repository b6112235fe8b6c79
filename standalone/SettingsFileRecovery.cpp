/*
 * Sorts a loaded settings file into sound, unreadable, or readable with a bad processor state, and
 * repairs the last two. Both repairs first pick a free name beside the file, then bring the
 * settings in memory into line with what is left. The returned text stays empty when neither
 * repair ran.
 */
#include "standalone/SettingsFileRecovery.h"

#include "standalone/FilterStateText.h"

#include <iostream>

juce::File SettingsFileRecovery::keptAsideFileFor(const juce::File& settingsFile)
{
    const juce::File aside = settingsFile.getSiblingFile(settingsFile.getFileName() + ".damaged");
    return aside.exists() ? aside.getNonexistentSibling(false) : aside;
}

juce::String SettingsFileRecovery::recoverIfDamaged(juce::PropertiesFile& settings)
{
    const juce::File file = settings.getFile();
    juce::String report;
    if (file.existsAsFile() && !settings.isValidFile())
    {
        const juce::File aside = keptAsideFileFor(file);
        const bool kept = file.moveFileTo(aside);
        settings.clear();
        // Clearing can mark the set as changed; without this a later saveIfNeeded could write an
        // empty set over a file that was not moved.
        settings.setNeedsToBeSaved(false);
        if (kept)
        {
            // The file is gone from its old place, so reading again finds nothing to reject and
            // isValidFile() holds from here on.
            settings.reload();
            report = "The settings file " + file.getFullPathName().quoted() + " could not be read; it was kept as " +
                     aside.getFullPathName().quoted() + " and the program starts with default settings.";
        }
        else
        {
            // A folder that cannot be written: the next save fails as
            // well, so the file most likely stays as it is.
            report = "The settings file " + file.getFullPathName().quoted() +
                     " could not be read and could not be moved aside; the program starts with default settings.";
        }
    }
    else if (settings.containsKey("filterState") && !FilterStateText::isRestorable(settings.getValue("filterState")))
    {
        const juce::File aside = keptAsideFileFor(file);
        const bool kept = file.copyFileTo(aside);
        settings.removeValue("filterState");
        if (kept)
        {
            // Written only in this branch, where the dropped text survives in the copy.
            settings.saveIfNeeded();
            report = "The saved plug-in state in the settings file " + file.getFullPathName().quoted() +
                     " is damaged; the file was kept as " + aside.getFullPathName().quoted() +
                     " and the program starts with its default state.";
        }
        else
        {
            // Without a copy the removal stays in memory, until a later change to a setting marks
            // the set for saving again.
            settings.setNeedsToBeSaved(false);
            report = "The saved plug-in state in the settings file " + file.getFullPathName().quoted() +
                     " is damaged and the file could not be copied aside; the program starts with its default state.";
        }
    }
    if (report.isNotEmpty())
        std::cerr << "VDK Sonavel - Corvane: " << report << std::endl;
    return report;
}

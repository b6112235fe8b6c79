/*
 * Feeds synthetic sine tones through a real processor and photographs the views that read from it,
 * without a host or audio device. Control runs in a fixed order: redirect the home folder, build
 * and prepare the processor, then repeat the cycle of playing audio, refreshing a view by hand and
 * writing its picture. The processor is shared by the views, so each picture depends on the last
 * tone played before it. The bindings window gets its content from two JSON texts instead of
 * audio.
 */
#include "TunerMidiScreenshots.h"
#include "PngFile.h"

#include "app/MetadataKeys.h"
#include "app/PluginProperties.h"
#include "app/RigdeckLookAndFeel.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "core/JSON.h"
#include "dsp/tuner/GuitarTuner.h"
#include "framework/MidiLearnHandler.h"
#include "gui/editor/InputLevelListenerComponent.h"
#include "gui/midi/MidiSettingsComponent.h"
#include "gui/tuner/TunerComponent.h"
#include "gui/tuner/TunerMiniComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// A view as the editor shows it: over the editor's background colour.
juce::Image picture(juce::Component& c)
{
    // The picture takes its size from the component, so the component must already have its bounds
    // here. Filling first matters because the snapshot keeps transparent areas transparent, and
    // they would otherwise stay so in the PNG.
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(21, 21, 21));
    g.drawImageAt(c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f), 0, 0);
    return image;
}

// Runs whole blocks until at least the requested time is covered: 0.5 s is 24000 samples, which
// takes 47 blocks or 24064 samples. Nothing waits for real time, so the audio is processed as fast
// as the processor allows.
void play(VDKSonavelXQAudioApplication& processor, double frequency, float amplitude, double seconds)
{
    // The rate and the block size of 512 must match the values given to prepareToPlay below.
    const double rate = 48000.0;
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    const auto total = static_cast<int>(seconds * rate);
    for (int done = 0; done < total; done += 512)
    {
        // processBlock writes its output into the same buffer, so the last block's output has to
        // be wiped before new input goes in. Only channel 0 is filled, matching the mono input;
        // the second channel is there for the stereo output.
        buffer.clear();
        for (int i = 0; i < 512; ++i)
            buffer.setSample(0, i,
                             amplitude * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frequency *
                                                                     (done + i) / rate)));
        // The sine's phase is computed from done + i, so the tone continues without a jump from
        // one block to the next. Each call of play starts again at phase zero.
        processor.processBlock(buffer, midi);
    }
}

// Bindings for the pictures, read into the tables without saving them.
const char* const globalBindings =
    "{ \"CC\" : [ { \"7\" : \"Amp1 Gain\", \"Min\" : 0.2, \"Max\" : 0.8, \"Data\" : null, \"Tap\" : false }, "
    "{ \"11\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false }, "
    "{ \"64\" : \"Tap Tempo\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : true } ], "
    "\"PC\" : [ { \"3\" : \"Preset - User selected\", \"Min\" : 0, \"Max\" : 1, "
    "\"Data\" : { \"Bank\" : \"Live\", \"Preset\" : \"Solo Lead\" }, \"Tap\" : false }, "
    "{ \"12\" : \"Output Level\", \"Min\" : 0.1, \"Max\" : 0.9, \"Data\" : null, \"Tap\" : false } ] }";
// These controller numbers, 20 and 21, do not occur among the global ones, so the two pages can be
// told apart in the pictures.
const char* const presetBindings =
    "{ \"CC\" : [ { \"20\" : \"Reverb Wet Level\", \"Min\" : 0, \"Max\" : 0.6, \"Data\" : null, \"Tap\" : false }, "
    "{ \"21\" : \"OD1 Drive\", \"Min\" : 0.3, \"Max\" : 1, \"Data\" : null, \"Tap\" : false } ] }";
}

int writeTunerMidiScreenshots(const juce::File& folder)
{
    // The processor reads and may write its files under the home folder: a
    // temporary one keeps the user's own bindings out of the pictures.
    const auto home =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("pyrix-screenshots-home", "");
    // This must come before the processor is constructed, so that paths it derives from these
    // variables already lead to the temporary folder. The final 1 makes setenv replace existing
    // values, and the change applies to the whole process.
    home.createDirectory();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
        setenv(variable, home.getFullPathName().toRawUTF8(), 1);

    const auto views = folder.getChildFile("views");
    // Each picture adds 1 if it cannot be written, and the run goes on, so one bad file does not
    // cost the others.
    int failures = 0;
    {
        auto processor = std::make_unique<VDKSonavelXQAudioApplication>();
        // The bank has to be in place before applyCurrentProgram is called, so that the pictures
        // start from the default program.
        processor->getProgramBankAggregator().putBank(
            Pyrix::ProgramBank("Default", processor->getDefaultProgram(), &PluginProperties::getInstance()), true);
        processor->applyCurrentProgram();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::mono());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        processor->setBusesLayout(layout);
        // JUCE leaves it to the host to record rate and block size before prepareToPlay. No host
        // exists here, so this call does that part.
        processor->setRateAndBufferSizeDetails(48000.0, 512);
        processor->prepareToPlay(48000.0, 512);
        processor->getChain().getTuner().setParameter(Pyrix::GuitarTuner::statusParameter, 1.0f);

        // The tuner on a low A a little flat, and on silence.
        {
            TunerComponent tuner(processor.get(), processor->getEditorConnection());
            TunerMiniComponent mini(processor.get(), processor->getEditorConnection());
            // Twelve cents below 110 Hz: 110 * 2^(-0.01) is about 109.24 Hz.
            play(*processor, 110.0 * std::pow(2.0, -12.0 / 1200.0), 0.3f, 0.5);
            for (int i = 0; i < 45; ++i)
                tuner.refreshFromProcessor();
            failures += writePng(picture(tuner), views.getChildFile("TunerView.png")) ? 0 : 1;
            // The mini view is drawn from the same tone, so this has to happen before the next
            // call of play.
            for (int i = 0; i < 45; ++i)
                mini.refreshFromProcessor();
            failures += writePng(picture(mini), views.getChildFile("TunerMini.png")) ? 0 : 1;
            play(*processor, 196.0, 0.3f, 0.5);
            for (int i = 0; i < 45; ++i)
                tuner.refreshFromProcessor();
            failures += writePng(picture(tuner), views.getChildFile("TunerView_G_InTune.png")) ? 0 : 1;
            // Zero amplitude still sends 47 blocks through the processor, so the tuner gets to
            // process silence instead of keeping its last input.
            play(*processor, 0.0, 0.0f, 0.5);
            for (int i = 0; i < 45; ++i)
                tuner.refreshFromProcessor();
            failures += writePng(picture(tuner), views.getChildFile("TunerView_NoNote.png")) ? 0 : 1;
        }

        // The assistant after a peak of half full scale on "Medium Output".
        {
            InputLevelListenerComponent assistant(processor.get(), processor->getEditorConnection());
            assistant.setVisible(true);
            // An amplitude of 0.5 is about -6 dB relative to full scale. The 0.2 s become 19
            // blocks, enough for more than 44 periods of 220 Hz.
            play(*processor, 220.0, 0.5f, 0.2);
            assistant.refreshFromProcessor();
            assistant.refreshFromProcessor();
            failures += writePng(picture(assistant), views.getChildFile("InputLevelListener.png")) ? 0 : 1;
        }

        // The bindings window, both pages.
        if (auto* handler = processor->getMidiLearnHandler())
        {
            // Both binding tables are filled before the window is constructed. A text that does
            // not parse is skipped and the window is still drawn, without adding to the failure
            // count.
            Pyrix::Variant json;
            if (Pyrix::JSON::parseJsonText(globalBindings, json).ok)
                handler->readBindings(json, false);
            if (Pyrix::JSON::parseJsonText(presetBindings, json).ok)
                handler->loadProgramBindings(json);
            MidiSettingsComponent window(processor.get());
            window.setVisible(true);
            failures += writePng(picture(window), views.getChildFile("MidiSettings_Global.png")) ? 0 : 1;
            window.showPresetBindingsPage();
            failures += writePng(picture(window), views.getChildFile("MidiSettings_Preset.png")) ? 0 : 1;
            window.setVisible(false);
        }
        // The views are already gone here, as each lives in an inner scope that ends before the
        // processor is released.
        processor->releaseResources();
    }
    // The processor was destroyed at the end of the block above, so anything it writes while
    // shutting down lands in the folder before it is deleted.
    home.deleteRecursively();
    return failures;
}

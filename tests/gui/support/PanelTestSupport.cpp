/*
 * Builds an application ready for view tests and gives tests access to its host parameters by
 * index. ParameterRecorder listens to the application's parameters and appends what it hears to
 * one event list in order of arrival; its queries filter that list by index and kind.
 */
#include "support/PanelTestSupport.h"

#include "app/PluginProperties.h"
#include "support/WidgetTestSupport.h"

namespace PyrixTest
{
std::unique_ptr<VDKSonavelXQAudioApplication> makeProductApplication()
{
    useGeneratedArchives();
    auto application = std::make_unique<VDKSonavelXQAudioApplication>();
    // The bank has to be in place before applyCurrentProgram, which then has the default program
    // to apply.
    application->getProgramBankAggregator().putBank(
        Pyrix::ProgramBank("Default", application->getDefaultProgram(), &PluginProperties::getInstance()), true);
    application->applyCurrentProgram();
    return application;
}

float hostValue(Pyrix::juce_ext::AudioApplication& application, int index)
{
    return application.getHostParameter(index)->getValue();
}

void setHostValue(Pyrix::juce_ext::AudioApplication& application, int index, float value)
{
    application.getHostParameter(index)->setValueNotifyingHost(value);
}

juce::Point<int> visibleCentre(const juce::Component& component)
{
    return component.getBoundsInParent().getCentre();
}

// Keeps a reference to the application and uses it again in the destructor to unregister, so the
// application must outlive the recorder.
ParameterRecorder::ParameterRecorder(Pyrix::juce_ext::AudioApplication& application_) : application(application_)
{
    for (auto* parameter : application.getParameters())
        parameter->addListener(this);
}

ParameterRecorder::~ParameterRecorder()
{
    for (auto* parameter : application.getParameters())
        parameter->removeListener(this);
}

void ParameterRecorder::parameterValueChanged(int index, float value)
{
    events.push_back({index, 'v', value});
}

void ParameterRecorder::parameterGestureChanged(int index, bool starting)
{
    // A gesture event carries no value, so 0 is stored; valuesOf skips it by its kind.
    events.push_back({index, starting ? 'b' : 'e', 0.0f});
}

std::vector<float> ParameterRecorder::valuesOf(int index) const
{
    std::vector<float> out;
    for (const auto& e : events)
        if (e.index == index && e.kind == 'v')
            out.push_back(e.value);
    return out;
}

// Counts begin events only: the sequence b, v, v, e is one gesture, and so is one that has begun
// but not yet ended.
int ParameterRecorder::gesturesOf(int index) const
{
    int n = 0;
    for (const auto& e : events)
        if (e.index == index && e.kind == 'b')
            ++n;
    return n;
}

void writeScreenshot(const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File(PYRIX_RESOURCES_BUILD_DIR).getParentDirectory().getChildFile("screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile(name + ".png");
    // Removes an earlier screenshot of the same name, since the stream would otherwise write after
    // its old content.
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
}
}

#include "plugin/lv2/Lv2Instance.h"

#include "app/HostParameters.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "core/JSON.h"
#include "core/Variant.h"
#include "plugin/lv2/Lv2Ports.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>

namespace
{
constexpr int defaultMaxBlock = 4096;
constexpr int largestMaxBlock = 1 << 16;
// 8192 bytes of MIDI buffer hold this many short messages.
constexpr int maxMidiEvents = 512;

// An option's number whatever its width: atom:Int and atom:Long of 4 or 8
// bytes (hosts differ), atom:Float and atom:Double.
std::optional<double> optionNumber(const LV2_Options_Option& option, LV2_URID atomInt, LV2_URID atomLong,
                                   LV2_URID atomFloat, LV2_URID atomDouble)
{
    if (option.value == nullptr)
        return std::nullopt;
    if (option.type == atomInt || option.type == atomLong)
    {
        if (option.size == sizeof(std::int32_t))
        {
            std::int32_t v;
            std::memcpy(&v, option.value, sizeof v);
            return v;
        }
        if (option.size == sizeof(std::int64_t))
        {
            std::int64_t v;
            std::memcpy(&v, option.value, sizeof v);
            return static_cast<double>(v);
        }
    }
    if (option.type == atomFloat && option.size == sizeof(float))
    {
        float v;
        std::memcpy(&v, option.value, sizeof v);
        return v;
    }
    if (option.type == atomDouble && option.size == sizeof(double))
    {
        double v;
        std::memcpy(&v, option.value, sizeof v);
        return v;
    }
    return std::nullopt;
}

std::string keyUri(const char* name)
{
    return std::string(PYRIX_PLUGIN_LV2_URI_TEXT) + "#" + name;
}

// The plug-in's own URID map for hosts that pass none (lv2apply passes no
// feature at all). Such a host sends no atoms and asks for no state, so the
// numbers only have to be distinct; used at instantiation only.
LV2_URID ownMap(LV2_URID_Map_Handle, const char* uri)
{
    static std::mutex lock;
    static std::map<std::string, LV2_URID> ids;
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = ids.find(uri);
    if (found != ids.end())
        return found->second;
    const auto id = static_cast<LV2_URID>(ids.size() + 1);
    ids.emplace(uri, id);
    return id;
}

const LV2_URID_Map ownMapFeature{nullptr, ownMap};

// A program's members as program JSON writes them, in name order (the
// metadata's order is the table's, which differs between equal programs):
// for comparing programs.
std::string programText(const Pyrix::Program& program)
{
    Pyrix::Variant object(Pyrix::Variant::Type::Object);
    program.toJson(object);
    std::vector<std::string> parts;
    for (const auto& member : object.toObject())
    {
        const std::string name = member.getName().toStdString();
        if (name == "Metadata" && member.getValue().isObject() && !member.getValue().isArray())
        {
            for (const auto& entry : member.getValue().toObject())
                parts.push_back(name + "." + entry.getName().toStdString() + "=" +
                                Pyrix::JSON::toJsonText(entry.getValue()).toStdString());
        }
        else
        {
            parts.push_back(name + "=" + Pyrix::JSON::toJsonText(member.getValue()).toStdString());
        }
    }
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const std::string& part : parts)
        text += part + "\n";
    return text;
}
}

namespace
{
// Runs the function on the JUCE message thread and waits for it: work the
// processor handed to that thread (a locked amp model's cabinets, a state)
// never runs while the processor releases its resources or is destroyed.
void onMessageThread(std::function<void()> function)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread())
    {
        function();
        return;
    }
    manager->callFunctionOnMessageThread(
        [](void* f) -> void* {
            (*static_cast<std::function<void()>*>(f))();
            return nullptr;
        },
        &function);
}
}

Lv2Instance* Lv2Instance::create(double sampleRate, const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
    {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*>(features[i]->data);
        else if (std::strcmp(features[i]->URI, LV2_OPTIONS__options) == 0)
            options = static_cast<const LV2_Options_Option*>(features[i]->data);
    }
    if (map == nullptr)
        map = &ownMapFeature;
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return nullptr;

    std::optional<double> maxLength, nominalLength;
    if (options != nullptr)
    {
        const LV2_URID atomInt = map->map(map->handle, LV2_ATOM__Int);
        const LV2_URID atomLong = map->map(map->handle, LV2_ATOM__Long);
        const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
        const LV2_URID atomDouble = map->map(map->handle, LV2_ATOM__Double);
        const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
        const LV2_URID nominalKey = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);
        for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o)
        {
            if (o->key == maxKey)
                maxLength = optionNumber(*o, atomInt, atomLong, atomFloat, atomDouble);
            else if (o->key == nominalKey)
                nominalLength = optionNumber(*o, atomInt, atomLong, atomFloat, atomDouble);
        }
    }
    int maxBlock = defaultMaxBlock;
    if (maxLength && *maxLength >= 1.0)
        maxBlock = static_cast<int>(std::min<double>(*maxLength, largestMaxBlock));
    else if (nominalLength && *nominalLength >= 1.0)
        maxBlock =
            static_cast<int>(std::min<double>(std::max<double>(*nominalLength, defaultMaxBlock), largestMaxBlock));

    try
    {
        auto* instance = new Lv2Instance(sampleRate, *map, maxBlock);
        if (instance->processor == nullptr)
        {
            delete instance;
            return nullptr;
        }
        return instance;
    }
    catch (...)
    {
        return nullptr;
    }
}

Lv2Instance::Lv2Instance(double rate, const LV2_URID_Map& uridMap, int maxBlockSize)
    : sampleRate(rate), maxBlock(maxBlockSize), map(uridMap)
{
    auto m = [this](const char* uri) { return map.map(map.handle, uri); };
    urid.atomString = m(LV2_ATOM__String);
    urid.atomChunk = m(LV2_ATOM__Chunk);
    urid.atomInt = m(LV2_ATOM__Int);
    urid.atomLong = m(LV2_ATOM__Long);
    urid.atomFloat = m(LV2_ATOM__Float);
    urid.atomDouble = m(LV2_ATOM__Double);
    urid.atomBlank = m(LV2_ATOM__Blank);
    urid.atomObject = m(LV2_ATOM__Object);
    urid.atomSequence = m(LV2_ATOM__Sequence);
    urid.midiEvent = m(LV2_MIDI__MidiEvent);
    urid.timePosition = m(LV2_TIME__Position);
    urid.timeBpm = m(LV2_TIME__beatsPerMinute);
    urid.timeSpeed = m(LV2_TIME__speed);
    urid.timeFrame = m(LV2_TIME__frame);
    urid.timeBar = m(LV2_TIME__bar);
    urid.timeBarBeat = m(LV2_TIME__barBeat);
    urid.timeBeatsPerBar = m(LV2_TIME__beatsPerBar);
    urid.timeBeatUnit = m(LV2_TIME__beatUnit);
    urid.stateKey = m(keyUri("state").c_str());
    urid.programKey = m(keyUri("program").c_str());
    urid.legacyStateKey = m((std::string(PYRIX_PLUGIN_LV2_URI_TEXT) + ":StateString").c_str());

    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_LV2;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    processor.reset(static_cast<VDKSonavelXQAudioApplication*>(createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    if (processor == nullptr)
        return;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    processor->setBusesLayout(layout);
    processor->setPlayHead(&playHead);

    // A fresh instance plays the factory default program as built in (what
    // the description declares as the controls' defaults), whatever the
    // home's bank files made current.
    const FactoryProgramList& factory = processor->getFactoryPrograms();
    if (factory.size() > 0)
    {
        auto& banks = processor->getProgramBankAggregator();
        const Pyrix::Program* current =
            banks.getCurrentBankIndex() >= 0 && banks.getCurrentBankIndex() < banks.getNumBanks()
                ? banks.getCurrentBank().getCurrentProgram()
                : nullptr;
        if (current == nullptr || programText(*current) != programText(factory.get(factory.getDefaultIndex()).program))
            onMessageThread([&] { processor->setCurrentProgram(factory.getDefaultIndex()); });
    }

    controlPorts.assign(HostParameters::count, nullptr);
    seenControls.assign(HostParameters::count, std::numeric_limits<float>::quiet_NaN());
    buffer.setSize(2, maxBlock);
    midi.ensureSize(8192);
    // Prepared at once: some hosts (ecasound) run a plug-in they never
    // activated.
    prepare();
}

void Lv2Instance::prepare()
{
    processor->setRateAndBufferSizeDetails(sampleRate, maxBlock);
    processor->prepareToPlay(sampleRate, maxBlock);
    prepared = true;
}

Lv2Instance::~Lv2Instance()
{
    onMessageThread([this] {
        if (processor != nullptr)
        {
            if (prepared)
                processor->releaseResources();
            processor->setPlayHead(nullptr);
        }
        processor.reset();
    });
}

void Lv2Instance::connect(std::uint32_t port, void* data)
{
    switch (port)
    {
        case Lv2Ports::inputLeft:
        case Lv2Ports::inputRight:
        case Lv2Ports::outputLeft:
        case Lv2Ports::outputRight:
            audio[port] = static_cast<float*>(data);
            return;
        case Lv2Ports::events:
            eventPort = static_cast<const LV2_Atom_Sequence*>(data);
            return;
        case Lv2Ports::latency:
            latencyPort = static_cast<float*>(data);
            return;
        case Lv2Ports::freewheel:
            freewheelPort = static_cast<const float*>(data);
            return;
        default:
            if (port >= Lv2Ports::firstParameter && port < Lv2Ports::count())
                controlPorts[port - Lv2Ports::firstParameter] = static_cast<const float*>(data);
            return;
    }
}

void Lv2Instance::activate()
{
    // Hosts that render a file (lv2apply, lv2file) set the controls of their
    // command line between connecting the ports and activating, and then run
    // in real time. Taken here, off the audio thread, and prepared again, they
    // play settled from the first block: taken by the first block, a model
    // that brings its own cabinet would fade the cabinet in whenever the
    // render worker delivered it, differently in every run.
    const bool changed = takeControlsBeforeTheFirstBlock();
    if (!prepared || changed)
        prepare();
}

bool Lv2Instance::takeControlsBeforeTheFirstBlock()
{
    bool changed = false;
    onMessageThread([&] {
        for (int i = 0; i < HostParameters::count; ++i)
        {
            const float* port = controlPorts[static_cast<std::size_t>(i)];
            if (port == nullptr || !std::isfinite(*port))
                continue;
            const float value = *port;
            seenControls[static_cast<std::size_t>(i)] = value;
            const float clamped = std::clamp(value, 0.0f, 1.0f);
            auto* parameter = processor->getHostParameter(i);
            if (parameter == nullptr || parameter->getValue() == clamped)
                continue;
            processor->setParameterFromHost(i, clamped);
            changed = true;
        }
    });
    return changed;
}

void Lv2Instance::deactivate()
{
    onMessageThread([this] { processor->releaseResources(); });
    prepared = false;
}

void Lv2Instance::applyControls()
{
    // Every block: the scan of unchanged ports is kept short (the storage is
    // read once, not after every port).
    const float* const* ports = controlPorts.data();
    float* seenValues = seenControls.data();
    for (int i = 0; i < HostParameters::count; ++i)
    {
        const float* port = ports[i];
        if (port == nullptr)
            continue;
        const float value = *port;
        float& seen = seenValues[i];
        if (value == seen || !std::isfinite(value))
            continue;
        seen = value;
        // Lock-free: the processing takes it now, the parameter's other
        // listeners (an open editor) hear of it on the message thread.
        processor->setParameterFromHost(i, std::clamp(value, 0.0f, 1.0f));
    }
}

void Lv2Instance::readEvents()
{
    midi.clear();
    if (eventPort == nullptr || eventPort->atom.type != urid.atomSequence)
        return;
    LV2_ATOM_SEQUENCE_FOREACH(eventPort, event)
    {
        const auto frame = static_cast<int>(std::max<std::int64_t>(0, event->time.frames));
        if (event->body.type == urid.midiEvent)
        {
            // Short messages only (the product binds no longer ones), and no
            // more than the buffer holds without growing on this thread.
            if (event->body.size >= 1 && event->body.size <= 3 && midi.getNumEvents() < maxMidiEvents)
                midi.addEvent(LV2_ATOM_BODY_CONST(&event->body), static_cast<int>(event->body.size), frame);
        }
        else if (event->body.type == urid.atomObject || event->body.type == urid.atomBlank)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            if (object->body.otype != urid.timePosition)
                continue;
            const LV2_Atom* bpm = nullptr;
            const LV2_Atom* speed = nullptr;
            const LV2_Atom* position = nullptr;
            const LV2_Atom* bar = nullptr;
            const LV2_Atom* barBeat = nullptr;
            const LV2_Atom* beatsPerBar = nullptr;
            const LV2_Atom* beatUnit = nullptr;
            lv2_atom_object_get(object, urid.timeBpm, &bpm, urid.timeSpeed, &speed, urid.timeFrame, &position,
                                urid.timeBar, &bar, urid.timeBarBeat, &barBeat, urid.timeBeatsPerBar, &beatsPerBar,
                                urid.timeBeatUnit, &beatUnit, 0);
            auto number = [this](const LV2_Atom* atom) -> std::optional<double> {
                if (atom == nullptr)
                    return std::nullopt;
                if (atom->type == urid.atomFloat)
                    return reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
                if (atom->type == urid.atomDouble)
                    return reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
                if (atom->type == urid.atomInt)
                    return reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
                if (atom->type == urid.atomLong)
                    return static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
                return std::nullopt;
            };
            auto& info = playHead.info;
            if (const auto v = number(bpm); v && *v > 0.0)
                info.setBpm(*v);
            if (const auto v = number(speed))
                info.setIsPlaying(*v != 0.0);
            if (const auto v = number(position))
            {
                info.setTimeInSamples(static_cast<std::int64_t>(*v));
                info.setTimeInSeconds(*v / sampleRate);
            }
            const auto beats = number(beatsPerBar);
            const auto unit = number(beatUnit);
            if (beats && unit && *beats > 0.0 && *unit > 0.0)
                info.setTimeSignature(
                    juce::AudioPlayHead::TimeSignature{static_cast<int>(*beats), static_cast<int>(*unit)});
            const auto barNumber = number(bar);
            const auto beatInBar = number(barBeat);
            if (barNumber && beatInBar && beats && *beats > 0.0)
            {
                const double barStart = *barNumber * *beats;
                info.setPpqPositionOfLastBarStart(barStart);
                info.setPpqPosition(barStart + *beatInBar);
                info.setBarCount(static_cast<std::int64_t>(*barNumber));
            }
            playHead.valid = true;
        }
    }
}

void Lv2Instance::run(std::uint32_t frames)
{
    if (latencyPort != nullptr)
        *latencyPort = static_cast<float>(processor->getLatencySamples());
    if (audio[Lv2Ports::inputLeft] == nullptr || audio[Lv2Ports::outputLeft] == nullptr)
        return;
    if (freewheelPort != nullptr)
        processor->setNonRealtime(*freewheelPort > 0.5f);
    applyControls();
    readEvents();

    for (std::uint32_t offset = 0; offset < frames; offset += static_cast<std::uint32_t>(maxBlock))
    {
        processPiece(offset, std::min<std::uint32_t>(static_cast<std::uint32_t>(maxBlock), frames - offset));
        // The events belong to the first piece.
        midi.clear();
    }
    if (latencyPort != nullptr)
        *latencyPort = static_cast<float>(processor->getLatencySamples());
}

void Lv2Instance::processPiece(std::uint32_t offset, std::uint32_t count)
{
    const int n = static_cast<int>(count);
    const float* left = audio[Lv2Ports::inputLeft] + offset;
    const float* right = audio[Lv2Ports::inputRight] != nullptr ? audio[Lv2Ports::inputRight] + offset : left;
    buffer.setSize(2, n, false, false, true);
    buffer.copyFrom(0, 0, left, n);
    buffer.copyFrom(1, 0, right, n);
    {
        const juce::ScopedLock lock(processor->getCallbackLock());
        if (processor->isSuspended())
            buffer.clear();
        else
            processor->processBlock(buffer, midi);
    }
    std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + n, audio[Lv2Ports::outputLeft] + offset);
    if (audio[Lv2Ports::outputRight] != nullptr)
        std::copy(buffer.getReadPointer(1), buffer.getReadPointer(1) + n, audio[Lv2Ports::outputRight] + offset);
}

LV2_State_Status Lv2Instance::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    if (state.getSize() == 0)
        return LV2_STATE_SUCCESS;
    // The state is one line of UTF-8 ending in a 0 byte: an atom:String.
    if (static_cast<const char*>(state.getData())[state.getSize() - 1] != '\0')
        state.append("", 1);
    return store(handle, urid.stateKey, state.getData(), state.getSize(), urid.atomString,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Instance::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    // Applied on the message thread before the call returns, as the controls
    // of an activation are: a state restored before the first block is the
    // sound that block starts from, and a later one reaches the sound in the
    // block after the call, whatever the message thread's timing.
    LV2_State_Status status = LV2_STATE_ERR_NO_PROPERTY;
    onMessageThread([&] { status = restoreOnMessageThread(retrieve, handle); });
    return status;
}

LV2_State_Status Lv2Instance::restoreOnMessageThread(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    bool restored = false;
    if (const void* program = retrieve(handle, urid.programKey, &size, &type, &flags))
    {
        if ((type == urid.atomInt && size == sizeof(std::int32_t)) ||
            (type == urid.atomLong && size == sizeof(std::int64_t)))
        {
            std::int64_t index = 0;
            if (size == sizeof(std::int32_t))
            {
                std::int32_t v;
                std::memcpy(&v, program, sizeof v);
                index = v;
            }
            else
            {
                std::memcpy(&index, program, sizeof index);
            }
            if (index >= 0 && index < processor->getNumPrograms())
            {
                processor->setCurrentProgram(static_cast<int>(index));
                restored = true;
            }
        }
    }
    if (const void* data = retrieve(handle, urid.stateKey, &size, &type, &flags))
    {
        if ((type == urid.atomString || type == urid.atomChunk) && size > 0 && size < (1u << 30))
        {
            processor->setStateInformation(data, static_cast<int>(size));
            restored = true;
        }
    }
    else if (const void* encoded = retrieve(handle, urid.legacyStateKey, &size, &type, &flags))
    {
        // A session saved with the earlier LV2 build (JUCE's wrapper): the
        // same state, Base64 text under JUCE's key.
        if (type == urid.atomString && size > 0 && size < (1u << 30))
        {
            juce::MemoryBlock state;
            const auto* text = static_cast<const char*>(encoded);
            if (state.fromBase64Encoding(juce::String::fromUTF8(text, static_cast<int>(strnlen(text, size)))) &&
                state.getSize() > 0)
            {
                processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                restored = true;
            }
        }
    }
    if (!restored)
        return LV2_STATE_ERR_NO_PROPERTY;
    // The host's controls as they stand now are the restored sound's:
    // only later changes of them move the parameters.
    for (int i = 0; i < HostParameters::count; ++i)
        if (const float* port = controlPorts[static_cast<std::size_t>(i)])
            seenControls[static_cast<std::size_t>(i)] = *port;
    return LV2_STATE_SUCCESS;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Lv2Instance::PlayHead::getPosition() const
{
    if (!valid)
        return {};
    return info;
}

#include "gui/panels/CabinetLegacyComponent.h"

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "core/HashMap.h"
#include "core/NumberText.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/StringConversions.h"
#include "gui/PluginResourceLoader.h"
#include "gui/panels/PanelSupport.h"
#include "simulators/cabinet/CabSimulator.h"
#include "simulators/cabinet/CabSimulatorBuiltInIR.h"
#include "simulators/cabinet/CabSimulatorCabinetHandler.h"

namespace
{
juce::Image commons(const char* name)
{
    return PluginResourceLoader::loadCommonsImage(name);
}

CabSimulator::CabinetHandler& cabinets()
{
    return CabSimulator::CabinetHandler::getInstance();
}

Pyrix::String textOf(const Pyrix::Variant& value)
{
    return value.isString() ? value.getString() : Pyrix::String("");
}

bool boolOf(const Pyrix::Variant& value)
{
    return value.isBool() && value.getBool();
}

// Which cabinets play their files, as one number.
int backgroundStateOf(bool external1, bool external2)
{
    return (external1 ? 1 : 0) + (external2 ? 2 : 0);
}
}

const juce::String CabinetLegacyComponent::invalidFormatMessage =
    "The selected audio file format is not valid for this plug-in.";

const Pyrix::String& CabinetLegacyComponent::getProgramMetadataKey(const Pyrix::String& simulatorName)
{
    static const Pyrix::String irPath(CabSimulator::irPathKey);
    static const Pyrix::String internalCabinet(CabSimulator::internalCabinetKey);
    static const Pyrix::String ampLock(CabSimulator::ampLockKey);
    static const Pyrix::String irPath2(CabSimulator::irPath2Key);
    static const Pyrix::String internalCabinet2(CabSimulator::internalCabinet2Key);
    static const Pyrix::String none("");
    const std::pair<const Pyrix::String*, const Pyrix::String*> keys[] = {
        {&irPath, &MetadataKeys::irPath},
        {&internalCabinet, &MetadataKeys::internalCabinet},
        {&ampLock, &MetadataKeys::ampCabinetLocked},
        {&irPath2, &MetadataKeys::irPath2},
        {&internalCabinet2, &MetadataKeys::internalCabinet2}};
    for (const auto& [name, key] : keys)
        if (simulatorName == *name)
            return *key;
    return none;
}

CabinetLegacyComponent::CabinetLegacyComponent(Pyrix::juce_ext::AudioApplication* application_,
                                               const juce::String& componentName)
    : AudioApplicationEditor(application_, componentName),
      application(application_), columns{{*application_, 1}, {*application_, 2}},
      blendSlider(juce::Slider::LinearHorizontal, "")
{
    blendSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    blendSlider.setSize(320, 36);
    blendSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    blendSlider.setRange(0.0, 1.0, 0.0);

    refreshImpulseResponseList(0);
    refreshImpulseResponseList(1);

    // The blend lies below every cabinet control.
    addParameterControl(blendSlider, HostParameters::balance, -1);
    for (auto& column : columns)
        column.addTo(*this);

    for (auto& column : columns)
    {
        const int cabinet = column.cabinet;
        const int cabinetIndex = cabinet - 1;
        column.cabinetMenu.addListener(this);
        column.irMenu.addListener(this);
        for (auto* knob : {&column.distanceKnob, &column.hpfKnob, &column.lpfKnob})
            knob->addListener(this);
        column.micPositioner.addMicPositionListener(this);

        column.prevMicButton.onClick = [this, cabinet] { stepInternalCabinet(cabinet, -1); };
        column.nextMicButton.onClick = [this, cabinet] { stepInternalCabinet(cabinet, +1); };
        column.irPrevButton.onClick = [this, cabinet] { stepImpulseResponse(cabinet, -1); };
        column.irNextButton.onClick = [this, cabinet] { stepImpulseResponse(cabinet, +1); };
        column.internalPowerButton.onClick = [this, cabinet] { setCabinetSource(cabinet, false); };
        column.externalPowerButton.onClick = [this, cabinet] { setCabinetSource(cabinet, true); };
        const std::pair<FilmStripIconButton*, const Pyrix::String*> links[] = {
            {&column.linkDistanceButton, &MetadataKeys::cabsLinkDistance},
            {&column.linkHpfButton, &MetadataKeys::cabsLinkHPF},
            {&column.linkLpfButton, &MetadataKeys::cabsLinkLPF}};
        for (const auto& [button, key] : links)
        {
            button->onClick = [this, button = button, key = key] { setCabinetLink(*key, *button); };
            button->addListener(this);
        }
        column.cabinetMenu.clickCallback = [this] { rebuildCabinetMenus(); };
        column.irMenu.clickCallback = [this, cabinetIndex] { refreshImpulseResponseList(cabinetIndex); };
    }

    blendSlider.configureMidiLearn(application, PanelSupport::parameterTarget(HostParameters::balance));
    blendSlider.setTitle("Cabinets Blend");
    blendSlider.setTooltip("Cabinets Blend");

    setDesignSize(1600, 900);
}

CabinetLegacyComponent::~CabinetLegacyComponent()
{
    // A chooser still open must not answer a panel that is gone.
    fileChooser.reset();
}

CabinetColumn& CabinetLegacyComponent::column(int cabinet)
{
    return columns[cabinet == 1 ? 0 : 1];
}

CabinetColumn& CabinetLegacyComponent::columnAt(int cabinetIndex)
{
    return columns[cabinetIndex == 0 ? 0 : 1];
}

float CabinetLegacyComponent::parameterValue(int index) const
{
    return PanelSupport::parameterValue(processor, index);
}

const Pyrix::Variant& CabinetLegacyComponent::metadata(const char* simulatorName) const
{
    return processor.getProgramMetadata(getProgramMetadataKey(simulatorName));
}

void CabinetLegacyComponent::setMetadata(const char* simulatorName, const Pyrix::Variant& value)
{
    processor.setProgramMetadataUndoable(getProgramMetadataKey(simulatorName), value);
}

// ------------------------------------------------------------------ refresh

void CabinetLegacyComponent::refreshFromProcessor()
{
    const float balance = parameterValue(HostParameters::balance);
    blendSlider.setValue(balance, juce::dontSendNotification);

    // A name that is not a built-in cabinet (the processor keeps such names
    // out) shows as it is.
    auto nameText = [](const Pyrix::String& name) {
        juce::String text = Pyrix::juce_ext::toJuceString(name);
        if (const auto* entry = cabinets().getBuiltInIRs().findEntry(name))
            text << " - " << Pyrix::juce_ext::toJuceString(entry->value->name);
        return text;
    };
    const CabinetColumn::Links links{boolOf(processor.getProgramMetadata(MetadataKeys::cabsLinkDistance)),
                                     boolOf(processor.getProgramMetadata(MetadataKeys::cabsLinkHPF)),
                                     boolOf(processor.getProgramMetadata(MetadataKeys::cabsLinkLPF))};
    const int cabinet2Share = static_cast<int>(balance * 100.0f);
    for (auto& column : columns)
        column.refresh(nameText(textOf(metadata(column.internalCabinetName))), links,
                       column.cabinet == 1 ? 100 - cabinet2Share : cabinet2Share);

    // The pictures dim with the source: repaint when it changed since the
    // background was last composed (automation, presets, undo).
    if (backgroundState >= 0 && backgroundState != backgroundStateOf(columns[0].playsFile(), columns[1].playsFile()))
        repaint();
}

// ------------------------------------------------------------------ linking

void CabinetLegacyComponent::sliderValueChanged(juce::Slider* slider)
{
    // A linked knob sets the other cabinet's parameter to its value.
    for (int c = 0; c < 2; ++c)
    {
        const auto& from = columns[c];
        const auto& to = columns[1 - c].parameters;
        const std::tuple<const juce::Slider*, const Pyrix::String*, int> links[] = {
            {&from.distanceKnob, &MetadataKeys::cabsLinkDistance, to.microphone.z},
            {&from.hpfKnob, &MetadataKeys::cabsLinkHPF, to.hpf},
            {&from.lpfKnob, &MetadataKeys::cabsLinkLPF, to.lpf}};
        for (const auto& [knob, key, target] : links)
            if (knob == slider)
            {
                if (boolOf(processor.getProgramMetadata(*key)))
                    if (auto* parameter = processor.getHostParameter(target))
                        parameter->setValueNotifyingHost(static_cast<float>(slider->getValue()));
                return;
            }
    }
}

void CabinetLegacyComponent::micPositionChanged(CabinetMicPositionerComponent* positioner)
{
    if (!boolOf(processor.getProgramMetadata(MetadataKeys::cabsLinkDistance)))
        return;
    for (int c = 0; c < 2; ++c)
        if (positioner == &columns[c].micPositioner)
        {
            if (auto* parameter = processor.getHostParameter(columns[1 - c].parameters.microphone.z))
                parameter->setValueNotifyingHost(parameterValue(columns[c].parameters.microphone.z));
            return;
        }
}

void CabinetLegacyComponent::micDragStarted(CabinetMicPositionerComponent*)
{
    repaint();
}

void CabinetLegacyComponent::micDragEnded(CabinetMicPositionerComponent*)
{
    repaint();
}

// ------------------------------------------------------------------- layout

void CabinetLegacyComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    helper->placeComponent(&blendSlider, helper->getDesignWidth() / 2, 160);
    for (auto& column : columns)
        column.layout(*helper);

    // A new size needs new pictures.
    backgroundState = -1;
}

// ----------------------------------------------------------------- painting

const juce::Image& CabinetLegacyComponent::composedBackground(bool external1, bool external2)
{
    const int state = backgroundStateOf(external1, external2);
    const int w = getWidth(), h = getHeight();
    if (state == backgroundState && background.isValid() && background.getWidth() == w && background.getHeight() == h)
        return background;
    backgroundState = state;
    ++backgroundCompositions;
    if (w <= 0 || h <= 0)
    {
        background = juce::Image();
        return background;
    }
    // The cabinet pictures (each at 0.4 opacity while its cabinet plays its
    // file), then the shadow, each stretched over the panel, composed once.
    background = juce::Image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(background);
    const juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    const std::pair<const char*, bool> layers[] = {{"CabMesa2001LeftBlur2.png", external1},
                                                   {"CabMesa2001RightBlur2.png", external2},
                                                   {"BackgroundShadow.png", false}};
    for (const auto& [name, dim] : layers)
    {
        const auto image = commons(name);
        if (!image.isValid())
            continue;
        g.setOpacity(dim ? CabinetColumn::dimmedAlpha : 1.0f);
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, false);
    }
    return background;
}

void CabinetLegacyComponent::paint(juce::Graphics& g)
{
    const auto& image = composedBackground(columns[0].playsFile(), columns[1].playsFile());
    if (image.isValid())
        g.drawImageAt(image, 0, 0);
}

// -------------------------------------------------------- button callbacks

void CabinetLegacyComponent::stepInternalCabinet(int cabinet, int direction)
{
    const char* key = column(cabinet).internalCabinetName;
    const Pyrix::String name = textOf(metadata(key));
    const std::string text = Pyrix::juce_ext::toJuceString(name).toStdString();
    const int n = text.size() > 4 ? Pyrix::parseInt(text.c_str() + 4) : 0;
    const int count = cabinets().getBuiltInIRs().size();
    int next = 0;
    if (direction > 0)
        next = n + 1 > count ? 1 : n + 1;
    else
        next = n - 1 <= 0 ? count : n - 1;
    setMetadata(key, Pyrix::Variant(Pyrix::juce_ext::fromJuceString("Cab " + juce::String(next))));
    setMetadata(CabSimulator::ampLockKey, Pyrix::Variant(false));
    repaint();
}

void CabinetLegacyComponent::stepImpulseResponse(int cabinet, int direction)
{
    auto& own = column(cabinet);
    if (!own.playsFile())
        return;
    const char* key = own.impulseResponseName;
    const auto& files = own.irFiles;
    const Pyrix::File current(textOf(metadata(key)));
    int i = -1;
    for (int k = 0; k < files.size(); ++k)
        if (files.get(k) == current)
        {
            i = k;
            break;
        }
    if (i < 0 || files.size() < 2)
        return;
    int j = 0;
    if (direction > 0)
        j = i + 1 >= files.size() ? 0 : i + 1;
    else
        j = i == 0 ? files.size() - 1 : i - 1;
    const Pyrix::Result result =
        processor.setProgramMetadataUndoable(getProgramMetadataKey(key), Pyrix::Variant(files.get(j).getPath()));
    if (result.ok)
        own.irMenu.setSelectedId(firstFileItemId + j, juce::dontSendNotification);
    else
        showInvalidImpulseResponseAlert(cabinet - 1, Pyrix::juce_ext::toJuceString(result.message));
}

void CabinetLegacyComponent::setCabinetSource(int cabinet, bool external)
{
    PanelSupport::setParameterInGesture(processor, column(cabinet).parameters.model, external ? 1.0f : 0.0f);
    repaint();
}

void CabinetLegacyComponent::setCabinetLink(const Pyrix::String& key, juce::Button& pressed)
{
    processor.setProgramMetadataUndoable(key, Pyrix::Variant(pressed.getToggleState()));
    repaint();
}

// ------------------------------------------------------------ cabinet menus

void CabinetLegacyComponent::rebuildCabinetMenus()
{
    for (auto& column : columns)
        rebuildCabinetMenu(column);
}

void CabinetLegacyComponent::rebuildCabinetMenu(CabinetColumn& column)
{
    auto& menu = column.cabinetMenu;
    menu.clear(juce::dontSendNotification);
    menu.setTextWhenNothingSelected("Select a cabinet...");
    menu.addSectionHeading("Internal cabinets");

    const Pyrix::String current = textOf(metadata(column.internalCabinetName));
    const bool external = column.playsFile();
    int idToSelect = -1;
    int tickedCategory = -1;

    const auto& handler = cabinets();
    const auto& categories = handler.getCategories();
    Pyrix::HashMap<Pyrix::String, juce::PopupMenu> subMenus(16, 0.75f);
    for (int k = 0; k < categories.size(); ++k)
        subMenus.set(categories.get(k), juce::PopupMenu());

    int j = 0;
    for (const auto& entry : handler.getBuiltInIRs())
    {
        const int id = firstCabinetItemId + j++;
        const Pyrix::String& name = entry.key;
        const Pyrix::String& category = entry.value->category;
        juce::PopupMenu::Item item(Pyrix::juce_ext::toJuceString(name) + " - " +
                                   Pyrix::juce_ext::toJuceString(entry.value->name));
        item.itemID = id;
        item.isEnabled = true;
        const int cabinet = column.cabinet;
        juce::Component::SafePointer<CabinetLegacyComponent> safe(this);
        item.action = [safe, cabinet, id] {
            if (auto* panel = safe.getComponent())
                panel->selectBuiltInCabinet(cabinet, id);
        };
        if (category.isEmpty())
        {
            item.isTicked = false;
            menu.getRootMenu()->addItem(item);
        }
        else
        {
            const bool ticked = name == current;
            item.isTicked = ticked;
            // A category outside the list has no sub-menu: left out.
            if (auto* subMenu = subMenus.findEntry(category))
                subMenu->value.addItem(item);
            if (ticked && !external)
                tickedCategory = categories.indexOf(category);
        }
        if (name == current)
            idToSelect = id;
    }
    if (categories.size() > 0)
        menu.addSectionHeading("Internal IRs");
    for (int k = 0; k < categories.size(); ++k)
    {
        const auto& category = categories.get(k);
        menu.getRootMenu()->addSubMenu(Pyrix::juce_ext::toJuceString(category), subMenus.findEntry(category)->value,
                                       true, nullptr, k == tickedCategory, 0);
    }
    if (!external && idToSelect != -1)
        menu.setSelectedId(idToSelect, juce::dontSendNotification);
}

void CabinetLegacyComponent::selectBuiltInCabinet(int cabinet, int itemId)
{
    if (itemId < firstCabinetItemId)
        return;
    const auto& builtIn = cabinets().getBuiltInIRs();
    const int position = itemId - firstCabinetItemId;
    if (position >= builtIn.size())
        return;
    const Pyrix::String name = builtIn.entryAt(position)->key;
    auto& own = column(cabinet);
    if (auto* parameter = processor.getHostParameter(own.parameters.model))
        parameter->setValueNotifyingHost(0.0f);
    setMetadata(own.internalCabinetName, Pyrix::Variant(name));
    setMetadata(CabSimulator::ampLockKey, Pyrix::Variant(false));
}

// ---------------------------------------------------- impulse-response files

void CabinetLegacyComponent::comboBoxChanged(juce::ComboBox* comboBox)
{
    const int id = comboBox->getSelectedId();
    for (auto& column : columns)
    {
        if (comboBox == &column.cabinetMenu)
        {
            if (id >= 1)
            {
                rebuildCabinetMenus();
                repaint();
            }
            return;
        }
        if (comboBox != &column.irMenu)
            continue;
        const int cabinetIndex = column.cabinet - 1;
        const char* key = column.impulseResponseName;
        if (id == 0)
        {
            setMetadata(key, Pyrix::Variant());
            return;
        }
        if (id == loadItemId)
        {
            chooseImpulseResponseFile(cabinetIndex);
            return;
        }
        const auto& files = column.irFiles;
        const int position = id - firstFileItemId;
        if (position >= 0 && position < files.size())
            writeImpulseResponse(cabinetIndex, files.get(position).getPath());
        repaint();
        return;
    }
    repaint();
}

void CabinetLegacyComponent::writeImpulseResponse(int cabinetIndex, const Pyrix::String& path)
{
    const Pyrix::Result result = processor.setProgramMetadataUndoable(
        getProgramMetadataKey(columnAt(cabinetIndex).impulseResponseName), Pyrix::Variant(path));
    if (!result.ok)
        showInvalidImpulseResponseAlert(cabinetIndex, Pyrix::juce_ext::toJuceString(result.message));
}

juce::File CabinetLegacyComponent::getChooserInitialFile(int cabinetIndex)
{
    const Pyrix::File own(textOf(metadata(columnAt(cabinetIndex).impulseResponseName)));
    const Pyrix::File other(textOf(metadata(columnAt(cabinetIndex == 0 ? 1 : 0).impulseResponseName)));
    if (own.isExistingFile())
        return juce::File(Pyrix::juce_ext::toJuceString(own.getPath()));
    if (other.isExistingFile())
        return juce::File(Pyrix::juce_ext::toJuceString(other.getPath()));
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
}

void CabinetLegacyComponent::chooseImpulseResponseFile(int cabinetIndex)
{
    launchFileChooser(cabinetIndex, getChooserInitialFile(cabinetIndex));
}

void CabinetLegacyComponent::launchFileChooser(int cabinetIndex, const juce::File& initialFile)
{
    fileChooser = std::make_unique<juce::FileChooser>("Select an Impulse Response file to load...", initialFile,
                                                      "*.wav", true, false, nullptr);
    juce::Component::SafePointer<CabinetLegacyComponent> safe(this);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [safe, cabinetIndex](const juce::FileChooser& chooser) {
                                 if (auto* panel = safe.getComponent())
                                     panel->handleChosenImpulseResponse(cabinetIndex, chooser.getResult());
                             });
}

void CabinetLegacyComponent::handleChosenImpulseResponse(int cabinetIndex, const juce::File& chosen)
{
    if (chosen != juce::File())
        writeImpulseResponse(cabinetIndex, Pyrix::juce_ext::fromJuceString(chosen.getFullPathName()));
    refreshImpulseResponseList(cabinetIndex);
}

void CabinetLegacyComponent::refreshImpulseResponseList(int cabinetIndex)
{
    auto& column = columnAt(cabinetIndex);
    auto& menu = column.irMenu;
    auto& files = column.irFiles;
    auto& warning = column.irWarningIcon;
    menu.clear(juce::dontSendNotification);
    menu.addItem("Load...", loadItemId);
    menu.addSeparator();

    const Pyrix::String path = textOf(metadata(column.impulseResponseName));
    const Pyrix::File file(path);
    const bool exists = file.isExistingFile();
    if (exists)
    {
        files.resize(0);
        auto children = file.parent().iterateChildren();
        while (children.hasNext())
        {
            const Pyrix::File entry = children.next();
            if (entry.isExistingFile() && entry.extension(true).equalsCaseInsensitive(".wav"))
                files.add(entry);
        }
        files.sort(Pyrix::File::CaseInsensitiveTypeAndNameComparator::getInstance());
        int current = -1;
        for (int i = 0; i < files.size(); ++i)
        {
            menu.addItem(Pyrix::juce_ext::toJuceString(files.get(i).fileName(false)), firstFileItemId + i);
            if (files.get(i) == file)
                current = i;
        }
        if (current >= 0)
            menu.setSelectedId(firstFileItemId + current, juce::dontSendNotification);
    }
    warning.setTooltip("Error loading IR from path:\n" + Pyrix::juce_ext::toJuceString(file.getPath()) +
                       ".\nCheck if the file exists on your drive");
    warning.setVisible(!path.isEmpty() && !exists);
}

void CabinetLegacyComponent::showInvalidImpulseResponseAlert(int cabinetIndex, const juce::String& reason)
{
    juce::String message = invalidFormatMessage;
    if (reason.isNotEmpty())
        message << "\n\n" << reason;
    juce::Component::SafePointer<CabinetLegacyComponent> safe(this);
    showErrorAlert(message, [safe, cabinetIndex] {
        if (auto* panel = safe.getComponent())
            panel->refreshImpulseResponseList(cabinetIndex);
    });
}

void CabinetLegacyComponent::showErrorAlert(const juce::String& message, std::function<void()> onClose)
{
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle("Error")
                                     .withMessage(message)
                                     .withButton("OK")
                                     .withAssociatedComponent(this),
                                 [onClose = std::move(onClose)](int) {
                                     if (onClose)
                                         onClose();
                                 });
}

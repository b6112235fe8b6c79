/*
 * Renders a processor's ports, programs and identity as the Turtle files of an LV2 bundle. Three
 * builders each return one file's whole text, and the writer stores them one after another. The
 * files refer to one another by URI and port symbol, so the builders take both from the same
 * helpers. The numbers come from the live processor, which is queried anew by each builder.
 */
#include "plugin/lv2/Lv2Description.h"

#include "app/HostParameters.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "plugin/lv2/Lv2Ports.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>

namespace
{
// Each file starts with the full set, because Turtle prefixes are local to a document. A prefix
// that a file does not use does no harm, but one used without being declared makes the file
// unparsable.
const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                             "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A Turtle string literal.
std::string literal(const std::string& text)
{
    // Quotes, backslashes and line breaks would end or break a short Turtle string, so they are
    // escaped: the text A"B becomes "A\"B" with its surrounding quotes. Other bytes, including
    // those of UTF-8 sequences, pass through unchanged.
    std::string out = "\"";
    for (const char c : text)
    {
        switch (c)
        {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

std::ostringstream classicStream()
{
    std::ostringstream out;
    // A new stream takes the global locale, which may write a decimal comma or group digits.
    // Turtle needs 0.5 and 192000, not 0,5 or 192.000.
    out.imbue(std::locale::classic());
    out.precision(9);
    return out;
}

// A number that reads back as the same float (nine significant digits),
// always with a point or an exponent, so Turtle reads it as a decimal or a
// double, never as an integer.
std::string decimal(float value)
{
    std::ostringstream out = classicStream();
    out.precision(9);
    out << value;
    std::string text = out.str();
    // A whole value prints without a point, so 1 becomes "1.0". Both 0.5 and 1e-05 already hold
    // one of the searched characters and stay as they are.
    if (text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    return text;
}

// The index counts from 0 and the URI from 1, so program 0 is "#preset1". The manifest and
// presets.ttl must agree on this URI, since it is what joins a listed preset to its data.
std::string presetUri(const std::string& uri, int index)
{
    return uri + "#preset" + std::to_string(index + 1);
}

// The text goes to a temporary file first, so a failed write leaves the earlier target as it was.
bool writeFile(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        out.close();
        // Tested after closing, because buffered data may fail only when it is flushed. Stream
        // errors stick, so this one test also covers a failed open or write.
        if (!out)
        {
            std::remove(temporary.c_str());
            std::cerr << "cannot write " << path << std::endl;
            return false;
        }
    }
    // The temporary file is in the target's own folder, so the rename stays within one file
    // system.
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        std::cerr << "cannot move " << temporary << " to " << path << std::endl;
        return false;
    }
    return true;
}

// LV2 has properties for the minor and micro numbers only, so the major one is parsed and dropped.
// Scanning stops at the first mismatch and the zeros set beforehand remain: "1.4.2" gives 4 and 2,
// "1.4" gives 4 and 0.
void splitVersion(const std::string& version, int& minor, int& micro)
{
    int major = 0;
    minor = 0;
    micro = 0;
    std::sscanf(version.c_str(), "%d.%d.%d", &major, &minor, &micro);
}
}

// The processor is held by reference and must outlive this object.
Lv2Description::Lv2Description(VDKSonavelXQAudioApplication& processor_, Identity identity_)
    : processor(processor_), identity(std::move(identity_))
{}

std::string Lv2Description::manifest() const
{
    // Hosts read the manifest to discover what the bundle holds, so it carries only types, labels
    // and pointers to the other files.
    std::ostringstream out = classicStream();
    out << prefixes;
    out << "<" << identity.uri << ">\n"
        << "\ta lv2:Plugin , lv2:SimulatorPlugin ;\n"
        << "\tlv2:binary <" << identity.binary << "> ;\n"
        << "\tui:ui <" << identity.uri << "#ui> ;\n"
        << "\trdfs:seeAlso <dsp.ttl> .\n";
    // The editor: an X11 UI in the plug-in's own binary, reaching the
    // processor through instance access.
    out << "\n<" << identity.uri << "#ui>\n"
        << "\ta ui:X11UI ;\n"
        << "\tui:binary <" << identity.binary << "> ;\n"
        << "\tlv2:requiredFeature ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:resize .\n";
    // Only the label is given here; the values follow in presets.ttl under the same URI. Without
    // factory programs the loop adds nothing.
    const FactoryProgramList& programs = processor.getFactoryPrograms();
    for (int i = 0; i < programs.size(); ++i)
        out << "\n<" << presetUri(identity.uri, i) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << identity.uri << "> ;\n"
            << "\trdfs:label " << literal(programs.getDisplayName(i)) << " ;\n"
            << "\trdfs:seeAlso <presets.ttl> .\n";
    return out.str();
}

std::string Lv2Description::plugin() const
{
    int minor = 0, micro = 0;
    splitVersion(identity.version, minor, micro);
    const FactoryProgramList& programs = processor.getFactoryPrograms();
    // With an empty program list there is no default index to look up, so the processor's own
    // default program supplies the port defaults.
    const Pyrix::Program* defaults =
        programs.size() > 0 ? &programs.get(programs.getDefaultIndex()).program : &processor.getDefaultProgram();

    std::ostringstream out = classicStream();
    out << prefixes;
    // Declares the property that each preset's state uses; its integer range matches the xsd:int
    // literal written there.
    out << "<" << programKey(identity.uri) << ">\n"
        << "\ta rdf:Property ;\n"
        << "\trdfs:label \"Program\" ;\n"
        << "\trdfs:comment \"The index of the factory program a preset loads.\" ;\n"
        << "\trdfs:range xsd:int .\n\n";
    out << "<" << stateKey(identity.uri) << ">\n"
        << "\ta rdf:Property ;\n"
        << "\trdfs:label \"State\" ;\n"
        << "\trdfs:comment \"The plug-in's settings: the current program and the session's settings.\" ;\n"
        << "\trdfs:range xsd:string .\n\n";

    // The audio ports as one stereo input and one stereo output (hosts such
    // as GStreamer make one stream of a group).
    out << "<" << identity.uri << "#in>\n"
        << "\ta pg:InputGroup , pg:StereoGroup ;\n"
        << "\tlv2:symbol \"in\" ;\n"
        << "\trdfs:label \"Input\" .\n\n";
    out << "<" << identity.uri << "#out>\n"
        << "\ta pg:OutputGroup , pg:StereoGroup ;\n"
        << "\tlv2:symbol \"out\" ;\n"
        << "\trdfs:label \"Output\" ;\n"
        << "\tpg:source <" << identity.uri << "#in> .\n\n";

    // This subject stays open through the port list below, so each property line ends with a
    // semicolon. The full stop comes after the last port.
    out << "<" << identity.uri << ">\n"
        << "\ta lv2:Plugin , lv2:SimulatorPlugin , doap:Project ;\n"
        << "\tdoap:name " << literal(processor.getName().toStdString()) << " ;\n"
        << "\tdoap:license <" << identity.license << "> ;\n"
        << "\tdoap:maintainer [\n"
        << "\t\ta foaf:Organization ;\n"
        << "\t\tfoaf:name " << literal(identity.maker) << " ;\n"
        << "\t\tfoaf:homepage <" << identity.homepage << ">\n"
        << "\t] ;\n"
        << "\tdoap:release [\n"
        << "\t\ta doap:Version ;\n"
        << "\t\tdoap:revision " << literal(identity.version) << "\n"
        << "\t] ;\n"
        << "\tlv2:minorVersion " << minor << " ;\n"
        << "\tlv2:microVersion " << micro << " ;\n"
        << "\tlv2:optionalFeature urid:map , opts:options , bufs:boundedBlockLength ;\n"
        << "\topts:supportedOption bufs:maxBlockLength , bufs:nominalBlockLength ;\n"
        << "\tlv2:extensionData state:interface ;\n";

    out << "\tlv2:port [\n";
    // The first port opens the list above; each writer closes its own.
    auto begin = [&](bool first) {
        // A port's text leaves its bracket open. The next call closes it and opens another, so
        // only the very first call may pass true, or the list would be malformed.
        if (!first)
            out << "\t] , [\n";
    };
    struct Audio
    {
        std::uint32_t index;
        bool input;
        const char* symbol;
        const char* name;
        bool optional;
        const char* role;
    };
    // Only the right channels are optional, so a host may connect just the left ports and leave
    // the others unconnected.
    const Audio audio[] = {{Lv2Ports::inputLeft, true, "in_l", "Input L", false, "left"},
                           {Lv2Ports::inputRight, true, "in_r", "Input R", true, "right"},
                           {Lv2Ports::outputLeft, false, "out_l", "Output L", false, "left"},
                           {Lv2Ports::outputRight, false, "out_r", "Output R", true, "right"}};
    bool first = true;
    for (const Audio& a : audio)
    {
        begin(first);
        first = false;
        out << "\t\ta lv2:AudioPort , " << (a.input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
            << "\t\tlv2:index " << a.index << " ;\n"
            << "\t\tlv2:symbol \"" << a.symbol << "\" ;\n"
            << "\t\tlv2:name \"" << a.name << "\" ;\n"
            << "\t\tpg:group <" << identity.uri << (a.input ? "#in" : "#out") << "> ;\n"
            << "\t\tlv2:designation pg:" << a.role;
        // The designation above was written without a terminator, so the semicolon is added here
        // only if another property follows.
        if (a.optional)
            out << " ;\n\t\tlv2:portProperty lv2:connectionOptional";
        out << "\n";
    }
    begin(false);
    // MIDI and transport position share this one port, and the control designation marks it as the
    // one for such messages.
    out << "\t\ta atom:AtomPort , lv2:InputPort ;\n"
        << "\t\tatom:bufferType atom:Sequence ;\n"
        << "\t\tatom:supports midi:MidiEvent , time:Position ;\n"
        << "\t\tlv2:designation lv2:control ;\n"
        << "\t\tlv2:portProperty lv2:connectionOptional ;\n"
        << "\t\tlv2:index " << Lv2Ports::events << " ;\n"
        << "\t\tlv2:symbol \"events\" ;\n"
        << "\t\tlv2:name \"MIDI In\"\n";
    begin(false);
    out << "\t\ta lv2:ControlPort , lv2:OutputPort ;\n"
        << "\t\tlv2:designation lv2:latency ;\n"
        << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , pprop:notOnGUI ;\n"
        << "\t\tlv2:index " << Lv2Ports::latency << " ;\n"
        << "\t\tlv2:symbol \"latency\" ;\n"
        << "\t\tlv2:name \"Latency\" ;\n"
        << "\t\tlv2:default 0 ;\n"
        << "\t\tlv2:minimum 0 ;\n"
        << "\t\tlv2:maximum 192000\n";
    begin(false);
    out << "\t\ta lv2:ControlPort , lv2:InputPort ;\n"
        << "\t\tlv2:designation lv2:freeWheeling ;\n"
        << "\t\tlv2:portProperty lv2:toggled , pprop:notOnGUI ;\n"
        << "\t\tlv2:index " << Lv2Ports::freewheel << " ;\n"
        << "\t\tlv2:symbol \"freewheel\" ;\n"
        << "\t\tlv2:name \"Freewheel\" ;\n"
        << "\t\tlv2:default 0 ;\n"
        << "\t\tlv2:minimum 0 ;\n"
        << "\t\tlv2:maximum 1\n";
    // Each host parameter becomes one control input with a fixed range of 0 to 1, so program
    // values are written without scaling. The symbol is the key by which presets address the port;
    // changing it detaches saved values.
    for (int i = 0; i < HostParameters::count; ++i)
    {
        begin(false);
        out << "\t\ta lv2:ControlPort , lv2:InputPort ;\n"
            << "\t\tlv2:index " << Lv2Ports::parameterPort(i) << " ;\n"
            << "\t\tlv2:symbol \"" << Lv2Ports::parameterSymbol(i) << "\" ;\n"
            << "\t\tlv2:name " << literal(Lv2Ports::parameterName(i)) << " ;\n"
            << "\t\tlv2:default " << decimal(defaults->getParameterValue(i)) << " ;\n"
            << "\t\tlv2:minimum 0.0 ;\n"
            << "\t\tlv2:maximum 1.0\n";
    }
    // Closes the last port, which no further call to begin does, and ends the plug-in's subject.
    out << "\t] .\n";
    return out.str();
}

std::string Lv2Description::presets() const
{
    std::ostringstream out = classicStream();
    out << prefixes;
    const FactoryProgramList& programs = processor.getFactoryPrograms();
    for (int p = 0; p < programs.size(); ++p)
    {
        const Pyrix::Program& program = programs.get(p).program;
        // The state stores the zero-based index while the URI counts from 1: the first program is
        // "#preset1" with state "0". The label repeats the manifest's.
        out << "<" << presetUri(identity.uri, p) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << identity.uri << "> ;\n"
            << "\trdfs:label " << literal(programs.getDisplayName(p)) << " ;\n"
            << "\tstate:state [\n"
            << "\t\t<" << programKey(identity.uri) << "> \"" << p << "\"^^xsd:int\n"
            << "\t] ;\n"
            << "\tlv2:port [\n";
        // Every parameter is written, even one equal to its default, so loading a preset leaves no
        // port at its previous value. The separator is skipped for the first entry, as the list is
        // already open.
        for (int i = 0; i < HostParameters::count; ++i)
            out << (i == 0 ? "" : "\t] , [\n") << "\t\tlv2:symbol \"" << Lv2Ports::parameterSymbol(i) << "\" ;\n"
                << "\t\tpset:value " << decimal(program.getParameterValue(i)) << "\n";
        out << "\t] .\n\n";
    }
    return out.str();
}

bool Lv2Description::writeInto(const std::string& bundleFolder) const
{
    // Evaluation stops at the first failure and files already moved into place stay. If dsp.ttl
    // fails, the new manifest.ttl remains and presets.ttl is not attempted, so a false result can
    // leave a mixed bundle.
    return writeFile(bundleFolder + "/manifest.ttl", manifest()) && writeFile(bundleFolder + "/dsp.ttl", plugin()) &&
           writeFile(bundleFolder + "/presets.ttl", presets());
}

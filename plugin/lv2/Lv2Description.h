#pragma once

#include <string>

class VDKSonavelXQAudioApplication;

// The LV2 bundle's description, written from a processor: manifest.ttl (the
// plug-in and its presets), dsp.ttl (the plug-in: class, project data,
// features, options, the ports of Lv2Ports with their ranges and the factory
// default program's values as defaults, and the state properties) and
// presets.ttl (the factory programs, each with its port values and the
// program's index as state). Numbers are written in the classic "C" locale.
class Lv2Description
{
public:
    struct Identity
    {
        std::string uri;
        std::string binary;   // the plug-in library's file name in the bundle
        std::string version;  // "major.minor.micro"
        std::string maker;    // doap:maintainer's foaf:name
        std::string homepage; // the maker's foaf:homepage
        std::string license;  // doap:license
    };

    Lv2Description(VDKSonavelXQAudioApplication& processor, Identity identity);

    std::string manifest() const;
    std::string plugin() const;
    std::string presets() const;

    // Writes the three files into the bundle folder (each to a sibling
    // temporary file, then moved over the target); false with a message on
    // stderr when one could not be written.
    bool writeInto(const std::string& bundleFolder) const;

    // The URI of the state property that holds a factory program's index and
    // of the one that holds the processor's state.
    static std::string programKey(const std::string& uri) { return uri + "#program"; }
    static std::string stateKey(const std::string& uri) { return uri + "#state"; }

private:
    VDKSonavelXQAudioApplication& processor;
    Identity identity;
};

/*
 * Builds the three Turtle texts of one LV2 bundle as strings, which the caller writes to files.
 * The manifest names the plug-in binary, the panel binary and each preset. The plug-in text
 * describes the four audio ports, one control port per entry of ports, and the panel's features.
 * The preset text is filled only when presets is not empty.
 */
#include "plugins/lv2/TurtleWriter.h"

#include <initializer_list>
#include <string_view>

namespace zelta::lv2 {
namespace {

// Each of the three texts starts with these prefixes, so every prefixed name used below resolves
// in whichever file it ends up in.
const char* const kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n";

// Escapes only the double quote and the backslash, so a"b becomes "a\"b" and every other character
// is copied as it is.
std::string quoted(const std::string& text) {
    std::string out(1, '"');
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Appends the parts in order.
void put(std::string& out, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out.append(part.data(), part.size());
}

// Wraps the text without escaping it. A relative name such as Glidra.ttl is resolved by the reader
// against the location of the file it appears in.
std::string iri(const std::string& text) {
    std::string out(1, '<');
    out += text;
    out += '>';
    return out;
}

// The last line has no closing ";" because the caller ends each port with "]".
void writeAudioPort(std::string& out, uint32_t index, bool input, const char* symbol, const char* name) {
    put(out, {"        a lv2:", input ? "InputPort" : "OutputPort", " , lv2:AudioPort ;\n"});
    put(out, {"        lv2:index ", std::to_string(index), " ;\n"});
    put(out, {"        lv2:symbol ", quoted(symbol), " ;\n"});
    put(out, {"        lv2:name ", quoted(name), "\n"});
}

// Every control port declares the range 0.0 to 1.0. Toggled ports also get two scale points
// labelled with the effect's own texts.
void writeControlPort(std::string& out, uint32_t index, const PortText& port) {
    put(out, {"        a lv2:InputPort , lv2:ControlPort ;\n"});
    put(out, {"        lv2:index ", std::to_string(index), " ;\n"});
    put(out, {"        lv2:symbol ", quoted(port.symbol), " ;\n"});
    put(out, {"        lv2:name ", quoted(port.name), " ;\n"});
    put(out, {"        lv2:default ", floatLiteral(port.defaultValue), " ;\n"});
    put(out, {"        lv2:minimum 0.0 ;\n        lv2:maximum 1.0"});
    if (port.toggled)
        put(out, {" ;\n        lv2:portProperty lv2:toggled ;\n        lv2:scalePoint [ rdfs:label ",
                  quoted(port.zeroLabel), " ; rdf:value 0.0 ] , [ rdfs:label ", quoted(port.oneLabel),
                  " ; rdf:value 1.0 ]"});
    put(out, {"\n"});
}

}  // namespace

BundleText writeBundle(const BundleInfo& bundle, const std::string& pluginName, const std::string& vendor,
                       const std::vector<PortText>& ports, const std::vector<PresetText>& presets) {
    const std::string description = iri(std::string(bundle.name) + ".ttl");
    const std::string plugin = iri(bundle.uri);
    const std::string panel = iri(bundle.uiUri);
    BundleText text;

    std::string& manifest = text.manifest;
    // rdfs:seeAlso points to <name>.ttl, the file lv2ttl writes the plug-in text to.
    put(manifest, {kPrefixes, plugin, "\n    a lv2:Plugin ;\n    lv2:binary ", iri(bundle.dspBinary),
                   " ;\n    rdfs:seeAlso ", description, " .\n\n"});
    put(manifest, {panel, "\n    a ui:X11UI ;\n    ui:binary ", iri(bundle.uiBinary), " ;\n    rdfs:seeAlso ",
                   description, " .\n"});
    // Each preset is declared here and points to presets.ttl. That file is produced only when
    // presets is not empty, and then this loop adds nothing.
    for (const PresetText& preset : presets)
        put(manifest, {"\n", iri(preset.uri), "\n    a pset:Preset ;\n    lv2:appliesTo ", plugin,
                       " ;\n    rdfs:label ", quoted(preset.name), " ;\n    rdfs:seeAlso <presets.ttl> .\n"});

    std::string& out = text.plugin;
    put(out, {kPrefixes, plugin, "\n    a lv2:Plugin , lv2:", bundle.pluginClass, " , doap:Project ;\n"});
    put(out, {"    doap:name ", quoted(pluginName), " ;\n"});
    put(out, {"    doap:maintainer [ foaf:name ", quoted(vendor), " ] ;\n"});
    put(out, {"    lv2:optionalFeature lv2:hardRTCapable ;\n"});
    put(out, {"    ui:ui ", panel, " ;\n"});
    put(out, {"    lv2:port [\n"});
    writeAudioPort(out, kInputLeft, true, "in_left", "In Left");
    put(out, {"    ] , [\n"});
    writeAudioPort(out, kInputRight, true, "in_right", "In Right");
    put(out, {"    ] , [\n"});
    writeAudioPort(out, kOutputLeft, false, "out_left", "Out Left");
    put(out, {"    ] , [\n"});
    writeAudioPort(out, kOutputRight, false, "out_right", "Out Right");
    for (size_t i = 0; i < ports.size(); ++i) {
        put(out, {"    ] , [\n"});
        writeControlPort(out, controlPort(static_cast<int32_t>(i)), ports[i]);
    }
    put(out, {"    ] .\n\n"});

    // The panel: embedded in the host's window, idled by the host, told of
    // every control port's value.
    put(out, {panel, "\n    a ui:X11UI ;\n"});
    put(out, {"    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"});
    put(out, {"    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n"});
    put(out, {"    lv2:extensionData ui:idleInterface"});
    // Asks the host to send each control port's value to the panel as a float.
    // Lv2PanelUi::portEvent accepts only format 0 with a four-byte buffer.
    for (const PortText& port : ports)
        put(out, {" ;\n    ui:portNotification [ ui:plugin ", plugin, " ; lv2:symbol ", quoted(port.symbol),
                  " ; ui:protocol ui:floatProtocol ]"});
    put(out, {" .\n"});

    if (!presets.empty()) {
        put(text.presets, {kPrefixes});
        for (const PresetText& preset : presets) {
            put(text.presets, {iri(preset.uri), "\n    a pset:Preset ;\n    lv2:appliesTo ", plugin,
                               " ;\n    rdfs:label ", quoted(preset.name), " ;\n    lv2:port "});
            // Values are paired with ports by position, and the shorter list sets the count. With
            // 5 ports and 3 values, only the first three symbols are written. The separator is
            // skipped before the first entry.
            for (size_t i = 0; i < ports.size() && i < preset.values.size(); ++i)
                put(text.presets, {i ? " , " : "", "[\n        lv2:symbol ", quoted(ports[i].symbol),
                                   " ;\n        pset:value ", floatLiteral(preset.values[i]), "\n    ]"});
            put(text.presets, {" .\n\n"});
        }
    }
    return text;
}

}  // namespace zelta::lv2

/*
 * Loads a plug-in library, finds its entry point and wraps the effect record it returns in a
 * HostedEffect that answers the plug-in's calls into the host. PluginLibrary owns the system
 * handle and must outlive every HostedEffect made from it, since closing an effect runs the
 * library's code. The static callback finds its instance through a thread-local pointer while the
 * entry point runs, and through the record's user field afterwards. Each call is recorded while
 * recordCalls is set, then answered by the responder if there is one, else by the default answers.
 */
#include "host/PluginHost.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace zelta::host {
namespace {

// While an entry point runs the plug-in has no record yet, so its version
// query cannot be routed through the record's user field.
thread_local HostedEffect* constructing = nullptr;

// The system's library loader: null and a reason when it cannot load.
#if defined(_WIN32)
void* openLibrary(const std::string& path, std::string& why) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) why = "error " + std::to_string(GetLastError());
    return module;
}
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* openLibrary(const std::string& path, std::string& why) {
    // A private namespace per library, as hosts do, so two plug-ins never
    // resolve each other's symbols.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = dlerror();
        why = message ? message : "unknown error";
    }
    return handle;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
#endif

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
    struct stat info {};
    // Checked first so a missing file gets its own message rather than the loader's.
    if (stat(path.c_str(), &info) != 0) {
        error = "no such file: " + path;
        return nullptr;
    }
    std::string why;
    void* handle = openLibrary(path, why);
    if (!handle) {
        error = "cannot load " + path + ": " + why;
        return nullptr;
    }
    void* entry = findSymbol(handle, "VSTPluginMain");
    // main is tried only when VSTPluginMain is absent.
    if (!entry) entry = findSymbol(handle, "main");
    if (!entry) {
        // No PluginLibrary will own this handle, so it is released here.
        closeLibrary(handle);
        error = path + " is not a plug-in: it exports neither VSTPluginMain nor main";
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<PluginLibrary>(
        new PluginLibrary(handle, reinterpret_cast<EntryFunction>(entry), path));
}

PluginLibrary::PluginLibrary(void* handle_, EntryFunction entry_, std::string path_)
    : handle(handle_), entryFunction(entry_), libraryPath(std::move(path_)) {}

PluginLibrary::~PluginLibrary() { closeLibrary(handle); }

void* PluginLibrary::symbol(const char* name) const { return findSymbol(handle, name); }

std::unique_ptr<HostedEffect> HostedEffect::create(EntryFunction entry, std::string& error, intptr_t hostVersion) {
    std::unique_ptr<HostedEffect> hosted(new HostedEffect());
    // Set before the entry point runs, since the plug-in may ask for the host version from inside
    // it.
    hosted->versionAnswer = hostVersion;
    constructing = hosted.get();
    AEffect* record = entry(&HostedEffect::callback);
    constructing = nullptr;
    // On either failure hosted is destroyed with effect still null, so no effClose is sent to the
    // plug-in.
    if (!record) {
        error = "the plug-in's entry point returned no effect";
        return nullptr;
    }
    if (record->magic != kEffectMagic) {
        error = "the plug-in's entry point returned something that is not an effect record";
        return nullptr;
    }
    // From here on, callbacks find this instance through the record instead of the thread-local.
    record->user = hosted.get();
    hosted->effect = record;
    return hosted;
}

HostedEffect::~HostedEffect() { close(); }

void HostedEffect::close() {
    // effect is nulled after effClose, so a second close, or the destructor, sends nothing more.
    if (!effect) return;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    effect = nullptr;
}

intptr_t HostedEffect::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

intptr_t HostedEffect::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt) {
    HostedEffect* self = effect && effect->user ? static_cast<HostedEffect*>(effect->user) : constructing;
    const HostCall call{opcode, index, value, ptr, opt};
    // With no instance at all, only the version query gets an answer (2400); everything else gets
    // 0.
    if (!self) return opcode == audioMasterVersion ? 2400 : 0;
    // Recorded before answering, so calls that a responder handles are recorded too.
    if (self->recordCalls) self->calls.push_back(call);
    if (self->responder) return self->responder(call);
    return self->answer(call);
}

intptr_t HostedEffect::answer(const HostCall& call) {
    switch (call.opcode) {
        case audioMasterVersion:
            return versionAnswer;
        case audioMasterGetSampleRate:
            // Answering also pushes the rate to the plug-in, so it runs at the rate it was told;
            // this is skipped while effect is null, as during the entry point.
            if (effect) dispatch(effSetSampleRate, 0, 0, nullptr, hostSampleRate);
            return static_cast<intptr_t>(hostSampleRate);
        case audioMasterGetBlockSize:
            if (effect) dispatch(effSetBlockSize, 0, hostBlockSize);
            return hostBlockSize;
        case audioMasterGetVendorString:
            // The plug-in supplies the buffer in ptr; the string is copied into it.
            std::strcpy(static_cast<char*>(call.ptr), "Zeltavox");
            return 1;
        case audioMasterGetProductString:
            std::strcpy(static_cast<char*>(call.ptr), "zelta-host");
            return 1;
        default:
            return 0;
    }
}

std::string HostedEffect::text(int32_t opcode, int32_t index, intptr_t value) {
    // Hosts hand out generous buffers; a plug-in that overruns 256 bytes is
    // broken either way.
    char buffer[256] = {};
    dispatch(opcode, index, value, buffer);
    // The zeroed buffer always ends in a terminator, so a plug-in that fills all 256 bytes gets
    // its text cut to 255 characters.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

std::string HostedEffect::effectName() { return text(effGetEffectName); }
std::string HostedEffect::vendorString() { return text(effGetVendorString); }
std::string HostedEffect::productString() { return text(effGetProductString); }
std::string HostedEffect::parameterName(int32_t index) { return text(effGetParamName, index); }
std::string HostedEffect::parameterDisplay(int32_t index) { return text(effGetParamDisplay, index); }
std::string HostedEffect::programName() { return text(effGetProgramName); }
std::string HostedEffect::programNameIndexed(int32_t index) { return text(effGetProgramNameIndexed, index, -1); }

int32_t HostedEffect::canDo(const char* capability) {
    return static_cast<int32_t>(dispatch(effCanDo, 0, 0, const_cast<char*>(capability)));
}

int32_t HostedEffect::findParameter(const std::string& name) {
    // Both sides are trimmed, so " Depth" finds "Depth ". When two parameters share a name, the
    // lowest index wins, and each candidate costs one dispatch.
    const std::string wanted = trimmed(name);
    for (int32_t i = 0; i < numParameters(); ++i)
        if (trimmed(parameterName(i)) == wanted) return i;
    return -1;
}

std::string trimmed(const std::string& text) {
    // Only spaces are trimmed, and an empty or all-space text gives "". For " Depth  ", first is 1
    // and last is 5, so substr(1, 5) is "Depth".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace zelta::host

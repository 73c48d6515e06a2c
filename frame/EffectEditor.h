#pragma once
// The editor as the effect sees it: the object behind the host's editor
// opcodes. The frame knows only this interface; the GUI toolkit derives the
// real editors from it.

#include <atomic>
#include <cstdint>

namespace zelta {

class EffectBase;

// The editor's size as the host reads it (published layout: four int16).
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(ERect) == 8);

// Key record handed to the editor for the key opcodes.
struct KeyCode {
    int32_t character;
    uint8_t virtualKey;
    uint8_t modifiers;
};

// All operations run on the host's user-interface thread, except
// postUpdate(), which any thread that changes a parameter may call.
class EffectEditor {
public:
    // Registers itself with the effect (the effect then owns it and its record
    // carries the has-editor flag).
    explicit EffectEditor(EffectBase* effect);
    virtual ~EffectEditor() = default;

    EffectEditor(const EffectEditor&) = delete;
    EffectEditor& operator=(const EffectEditor&) = delete;

    virtual int32_t getRect(ERect** rect);
    virtual int32_t open(void* parentWindow);
    virtual void close() {}
    virtual void idle();
    virtual void update() {}
    virtual void postUpdate() noexcept { updatePending.store(1, std::memory_order_relaxed); }
    virtual int32_t onKeyDown(KeyCode key);
    virtual int32_t onKeyUp(KeyCode key);
    virtual int32_t setKnobMode(int32_t mode);

    EffectBase* getEffect() const { return effect; }
    void* getParentWindow() const { return parentWindow; }
    bool isUpdatePending() const { return updatePending.load(std::memory_order_relaxed) != 0; }

protected:
    EffectBase* effect;
    void* parentWindow = nullptr;
    std::atomic<int32_t> updatePending{0};
};

}  // namespace zelta

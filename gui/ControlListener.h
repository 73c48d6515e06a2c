#pragma once
// Told when the user changes a control's value (the editor implements it).

namespace zelta {

class Control;
class DrawContext;

class ControlListener {
public:
    virtual ~ControlListener() = default;
    virtual void valueChanged(DrawContext* context, Control* control) = 0;
};

}  // namespace zelta

// DragController: one of the driver's two handles (hand fixer, leg fixer). Follows the pointer while
// held; otherwise drifts to the middle of the driver's hands or feet. Dropped outside the drawing
// area, it sends the whole driver back to its case.
#pragma once

#include "boot/game.h"

namespace game {

class RagdollController;
class ToolScript;

class DragController final : public Behaviour {
public:
    enum class Type : int { leg = 0, hand = 1 };

    Ref<ToolScript> myTool; // the driver's placement record
    int my_case_id = 0;
    bool drag = false;
    Type myType = Type::hand;

    static constexpr auto fields =
        std::tuple{field("myTool", &DragController::myTool), field("my_case_id", &DragController::my_case_id),
                   field("drag", &DragController::drag), field("myType", &DragController::myType)};

    void onFirstFrame() override;
    void onPress() override;
    void onRelease() override;
    void frameTick() override;

private:
    Ref<RagdollController> rg; // the driver
};

} // namespace game

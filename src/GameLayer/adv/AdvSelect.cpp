/*
 * Unpacks the arguments of opcode 3045 and hands them to the window the selector names. A script
 * runs the same instruction again for as long as a window's command reports 0, and the player's
 * choice is written back into the script's argument 2 once there is one.
 */
#include "GameLayer/adv/AdvSelect.h"

#include "GameLayer/adv/AdvArgs.h"
#include "GameLayer/adv/AdvInfoWindow.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSelect2.h"
#include "SystemLayer/highend/mgs/Stcm2.h"

namespace {

constexpr int kAdvSelectDone = kStcm2Advance;
constexpr int kAdvSelectAgain = kStcm2Yield;

int infoCommand(Stcm2Vm* vm)
{
    const std::int32_t command = stcm2GetArgInt(vm, 1);
    char text[kAdvInfoTextSize];
    text[0] = '\0';
    // Argument 3 is text for this command alone; the integer read of the same argument below is
    // made for each command.
    if (command == 10001)
        advArgText(vm, 3, text, sizeof text);
    const int result = advInfoCommand(command, stcm2GetArgInt(vm, 2), text, stcm2GetArgInt(vm, 3),
                                      stcm2GetArgFloat(vm, 6), stcm2GetArgFloat(vm, 7), *stcm2GetStepWord(vm));
    return result != 0 ? kAdvSelectDone : kAdvSelectAgain;
}

int choiceCommand(Stcm2Vm* vm)
{
    AdvResourceWork* hub = advGetResource();
    if (hub == nullptr || !advHasResource())
        return kAdvSelectDone;
    const std::int32_t command = stcm2GetArgInt(vm, 1);
    char text[kAdvQuestionSize];
    text[0] = '\0';
    // An option is cut to its own smaller limit although it shares the question's buffer, so
    // kAdvChoiceTextSize must not exceed kAdvQuestionSize.
    if (command == 10)
        advArgText(vm, 3, text, kAdvChoiceTextSize);
    else if (command == 20)
        advArgText(vm, 2, text, sizeof text);
    std::int32_t chosen = 0;
    const int result = advChoiceCommand(hub->choice, command, stcm2GetArgInt(vm, 2), text, stcm2GetArgInt(vm, 4),
                                        *stcm2GetStepWord(vm), &chosen);
    if (result == 0)
        return kAdvSelectAgain;
    // Command 100 is the one that returns a choice, and the argument may be absent.
    if (command == 100 && stcm2GetArg(vm, 2) != nullptr)
        stcm2SetArgInt(vm, 2, chosen);
    return kAdvSelectDone;
}

int listCommand(Stcm2Vm* vm)
{
    if (advGetResource() == nullptr || !advHasResource())
        return kAdvSelectDone;
    const std::int32_t command = stcm2GetArgInt(vm, 1);
    char name[kAdvSelect2NameSize];
    char detail[kAdvSelect2DetailSize];
    name[0] = detail[0] = '\0';
    if (command == 10) {
        advArgText(vm, 2, name, sizeof name);
        advArgText(vm, 3, detail, sizeof detail);
    }
    std::int32_t chosen = 0;
    bool decided = false;
    if (advSelect2Command(command, name, detail, stcm2GetArgInt(vm, 4), &chosen, &decided) == 0)
        return kAdvSelectAgain;
    // advSelect2Command also reports done when no list is open. The flag tells that case apart,
    // and the script's argument then stays as it was.
    if (decided && stcm2GetArg(vm, 2) != nullptr)
        stcm2SetArgInt(vm, 2, chosen);
    return kAdvSelectDone;
}

} // namespace

int advOpSelect(Stcm2Vm* vm)
{
    switch (stcm2GetArgInt(vm, 0)) {
    case kAdvSelectInfo:
        return infoCommand(vm);
    case kAdvSelectChoice:
        return choiceCommand(vm);
    case kAdvSelectList:
        return listCommand(vm);
    default:
        return kAdvSelectDone;
    }
}

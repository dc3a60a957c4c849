/*
 * Calls the registration functions of the front-end modules in turn, so that a caller needs only
 * this one entry; the part numbers stay with the modules, such as 58 for the logo, 75 and 86 for
 * the game over.
 */
#include "GameLayer/front/FrontParts.h"

#include "GameLayer/front/Addon.h"
#include "GameLayer/front/CharacterSelect.h"
#include "GameLayer/front/ClearGameMode.h"
#include "GameLayer/front/GameOver.h"
#include "GameLayer/front/LogoPart.h"
#include "GameLayer/front/MovieParts.h"
#include "GameLayer/front/NewGameRoad.h"
#include "GameLayer/front/Prologue.h"
#include "GameLayer/front/StartParts.h"
#include "GameLayer/front/Title.h"

void frontRegisterParts()
{
    gameStartRegisterParts();
    logoRegisterParts();
    titleRegisterParts();
    moviePartsRegister();
    prologueRegisterParts();
    addonRegisterParts();
    newGameRoadRegisterParts();
    charSelectRegisterParts();
    gameOverRegisterParts();
    clearModeRegisterParts();
}

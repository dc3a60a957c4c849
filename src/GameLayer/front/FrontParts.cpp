#include "GameLayer/front/FrontParts.h"

#include "GameLayer/front/Addon.h"
#include "GameLayer/front/MovieParts.h"
#include "GameLayer/front/Title.h"

void frontRegisterParts()
{
    titleRegisterParts();
    moviePartsRegister();
    addonRegisterParts();
}

// The player character on the dungeon grid: one update per frame
// (playerUpdate) that waits for the player's turn, reads the pad, moves the
// player one cell walking or dashing, and runs the player's actions --
// waiting, item use, throwing, skills, traps, switches, warps and death --
// then chooses the avatar's motion, places the avatar and the status
// markers, and runs the start of the player's turn. Also the set-up of the
// player, the party and the guest for a floor, and the pad's direction.
//
// Inputs each frame: the pad (held and newly pressed bits), the turn order's
// answer for the player's turn record, the grid. State: the action record
// below (the player is one static character, so its action fields are one
// static record too). Outputs: the player's cell, position, facing, turn
// flag and action, the avatar's place and motion, marker moves, texts and
// sounds through the presentation port.
#pragma once

class CHR_BASE;

// Player actions (PlayerWork::actionState).
enum PlayerAction : int {
    kActIdle = 0,
    kActWalk = 1,
    kActDash = 2,
    kActWait = 3,
    kActShortWait = 4,
    kActAttackMotion = 5,
    kActPickUp = 8,
    kActUseItem = 9,
    kActThrow = 10,
    kActItemGone = 11,
    kActSkillStart = 14,
    kActSkillWait = 15,
    kActSkillEnd = 16,
    kActTrap = 18,
    kActSwitch = 19,
    kActSkippedTurn = 20,
    kActWarp = 21,
    kActArrived = 22,
    kActArrivedEnd = 23,
    kActDead = 99,
};

struct PlayerWork {
    int actionState = 0;
    int actionFrames = 0;
    int actionCounter = 0;
    int moveFrames = 22;   // the move takes moveFrames + 1 frames
    int inputOpen = 0;
    int moveTick = 0;
    int holdShown = 0;     // the refusal of ability 92 was shown for this attempt
    int dashBlocked = 0;
    int dashDirection = 8;
    float prevPosition[3] = {};
    int useMotion = 0;
    int useLoop = 2;
    int useState = 0;
    int useTick = 0;
    int markerSwitch = 1;
    int armed = 0;
    int keepTurn = 0;      // a pick-up leaves the turn open once
    int moveWork = 0;
    int stepCounter = 0;   // steps since the last wait
    int stepWrap = 0;      // advances per step, wraps at the step period
    int waitWrap = 0;      // advances per wait
    int cellKind = 0;      // the kind of the cell the last step arrived on
    int avatarShown = 0;
    int onItem = 0;        // the last step arrived on a lying item
};

PlayerWork& playerWork();
// Back to the state at program start.
void playerWorkReset();

// One frame of the player (inputAllowed 1: the pad may be read).
void playerUpdate(int inputAllowed);

// Sets the action unless it already is it: 5 also sets the counter to 10 and
// forgets the motion; 8, 11 and 19 set it to 10; 9 and 10 to 20. Frames 0.
void playerSetAction(int state);
int playerGetActionState();

// Set-up when a floor is entered, and at a new turn order.
void playerSetup(int chrId);
void playerTurnStartReset();
// Consumes the player's turn wait; true when the player may act now.
bool playerTakeTurn();
// Hit and magic points to their maxima; the player in use.
void playerFullHeal();
float playerGetModelScale();
// The avatar's per-frame placement once armed (dungeon start, floor change).
void playerAvatarUpdate();
void playerArm(int value);
// The step run when the player's turn begins: an extra action keeps it open.
void playerExtraAction();
void playerStartSkill();

// The party's support characters from the party stock, and the guest (the
// ghost copied into support slot 5).
void partySetup();
void guestSetup(int mode);

// Pad bits 1 up, 2 down, 4 left, 8 right to a direction 0..7 turned by the
// camera sector; 8 when no direction is pressed or the loop refuses input.
int padDirection(unsigned bits);
// The one-cell step of padDirection; (0, 0) for no direction.
void padDirectionStep(unsigned bits, int* dx, int* dz);
// The rotation 0..7 the map camera's yaw (radians) gives the pad.
int cameraSector(float yaw);
// The walk's moveFrames for the move-speed option (0..4; others read 0).
int playerWalkFrames(int option);
// The footstep sound of a character id.
int playerFootstepSound(int chrId);
// The end-of-effect text of status effect n (1..30; 0 outside).
int playerEffectEndText(int n);
// The offset of marker j of count live markers along the camera's axis.
float playerMarkerOffset(int j, int count);

// Registered effect handles of a character.
void chrRegEfcClear(CHR_BASE& chr);
bool chrRegEfcIsSet(const CHR_BASE& chr, int i);
// Moves every live marker of chr to its position (plus the marker offsets)
// with its facing.
void chrRegEfcPlace(CHR_BASE& chr);

void playerSetMarkerSwitch(int value);
void playerSetMoveWork(int value);
void playerSetActionCounter(int value);
int playerGetMoveFrames();
bool playerIsDashStep();
void playerSetUseMotion(int motion, int playValue);
void playerSetPrevPosition(float x, float y, float z);
void playerGetPrevPosition(float* out);
int playerUseMotionFrames();
void playerClearHitWork();

// The KV script opcodes 230 to 320: scripts drive joint objects (their own,
// or any other by number) through them.
#pragma once

struct ScriptOpcodeTable;

void kvRegisterScriptOpcodes(ScriptOpcodeTable* table);

// The player booted from the engine data the writer makes, as the shell
// boots it: the first level with its small scene written into an app
// folder, the runtime started with graphics on llvmpipe, the level loaded;
// and the clean-up that lets a later test of the process boot again.
#pragma once

#include <string>
#include <vector>

// False when writing or booting failed; output holds the writer's error or
// what the player printed while starting. bakedFloor writes the scene's
// floor with its baked lightmap; scriptAssemblies are the assemblies the
// scripting manager opens (none by default).
bool WriteAndBootFirstLevel(const std::string& app, std::string& output, bool bakedFloor = false,
                            const std::vector<std::string>& scriptAssemblies = {});
// Boots the player with graphics on the engine data already written into
// app/Data and loads its first level; output holds what the player printed
// while starting.
bool BootWrittenLevel(const std::string& app, std::string& output);
// The player's clean-up and the start-up state reset; false when the
// player's own clean-up reported a failure.
bool CleanupBootedPlayer();
